// SPDX-License-Identifier: GPL-3.0-or-later
// The walk on trees that fight back: deeper than any path, folders swapped
// for links or moved while the walk is below them, pseudo file systems.
#include <dirent.h>
#include <fcntl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "engine/ahead/look_ahead.h"
#include "engine/file_identity.h"
#include "engine/walk/folder_source.h"
#include "engine/walk/folder_stack.h"
#include "engine/walk/walk_plan.h"
#include "tests/support/folder_maker.h"
#include "tests/support/open_descriptors.h"
#include "tests/support/recording_port.h"
#include "tests/support/temp_tree.h"

namespace quarrix {
namespace {

using testing::FolderMaker;
using testing::RecordedLine;
using testing::RecordedWorker;

SearchCriteria Criteria(std::string spec, std::string text = {}) {
  SearchCriteria criteria;
  criteria.FileSpec = std::move(spec);
  criteria.SearchText = std::move(text);
  criteria.SearchSubDirs = true;
  return criteria;
}

// Below `top`, `depth` levels whose folders each hold a file and three
// subfolders named `nameLength` bytes long. The tree goes on below the
// subfolder the file system yields first, so that every folder on the way
// down still has two to come back to and no descriptor on the way may be
// given up for good; the other two hold a file each. Returns every file's
// path as the walk names it.
std::set<std::string> AddBushyTree(const std::string& top, int depth, std::size_t nameLength) {
  std::set<std::string> files;
  std::string path = top + "/";
  FolderMaker folder(top);
  for (int level = 0; level < depth; ++level) {
    const std::string file = "f" + std::to_string(level) + ".txt";
    folder.File(file, "needle\n");
    files.insert(path + file);
    for (const char* branch : {"x", "y", "z"}) {
      std::string name = branch + std::to_string(level);
      name.resize(nameLength, '-');
      folder.Make(name);
    }
    const std::vector<std::string> order = folder.SubfoldersInReadOrder();
    for (std::size_t i = 1; i < order.size(); ++i) {
      folder.Open(order[i]).File("leaf.txt", "needle\n");
      files.insert(path + order[i] + "/leaf.txt");
    }
    path += order.front() + "/";
    folder = folder.Open(order.front());
  }
  return files;
}

// The files the run showed, by their paths.
std::set<std::string> FilesShown(const RecordedWorker& run) {
  std::set<std::string> files;
  for (const RecordedLine& line : run.Port.Lines) {
    if (line.Kind == LineKind::FileLine) files.insert(*line.Origin.Path);
  }
  return files;
}

// 40 levels of names 120 bytes long make paths of nearly 5,000 bytes, past
// what the system takes in one path; both modes must still see every file,
// with no more descriptors than the walk's bound, however deep.
TEST(Walk, TreesDeeperThanAnyPathAreWalkedWholeWithFewDescriptors) {
  TempTree tree;
  const std::set<std::string> files = AddBushyTree(tree.AddDir("deep"), 40, 120);
  std::size_t longest = 0;
  for (const std::string& file : files) longest = std::max(longest, file.size());
  ASSERT_GT(longest, 4096u + 600u);
  for (const std::string text : {"", "needle"}) {
    SCOPED_TRACE(text.empty() ? "listing" : "text search");
    RecordedWorker run;
    const int before = OpenDescriptorCount();
    int most = before;
    run.Port.OnStatus = [&](const std::string&) { most = std::max(most, OpenDescriptorCount()); };
    run.Run(Criteria(tree.Path("deep/*.txt"), text));
    EXPECT_EQ(FilesShown(run), files);
    EXPECT_EQ(run.Port.Texts().back(), "Found " + std::to_string(files.size()) + " file(s)");
    EXPECT_EQ(run.Port.StatusTexts.size(), 40u * 3u + 1u);  // every folder announced once, then ""
    // The walk's folders, and the one it last left on its way back up; and
    // those of the look-ahead, which reads the same tree (its helpers hold
    // theirs in tables of their own).
    LookAhead::Limits limits;
    limits.Helpers = run.Worker.LookAheadHelpers;
    const int lookAhead = static_cast<int>(limits.MaxDescriptors());
    EXPECT_LE(most - before, static_cast<int>(FolderStack::kMaxOpen) + 1 + lookAhead);
    EXPECT_TRUE(run.Port.Errors.empty());
  }
}

// A folder swapped for a link to a folder elsewhere between the read of its
// parent and its own open must not be entered: the walk would leave the
// tree it was asked to search.
TEST(Walk, AFolderSwappedForALinkIsNeverEntered) {
  TempTree tree;
  tree.AddFile("t/flip/inside.txt", "x");
  tree.AddFile("outside/secret.txt", "x");
  tree.AddSymlink("t/flop", "../outside");
  std::atomic<bool> done{false};
  std::atomic<int> swaps{0};
  std::thread flipper([&] {
    const std::string flip = tree.Path("t/flip"), flop = tree.Path("t/flop");
    while (!done) {
      if (renameat2(AT_FDCWD, flip.c_str(), AT_FDCWD, flop.c_str(), RENAME_EXCHANGE) == 0) ++swaps;
    }
  });
  int entered = 0;
  std::size_t failures = 0;
  // A few seconds of races, and on a loaded machine as long as it takes the
  // swapper and the search to have had their turns, up to a hang.
  const auto start = std::chrono::steady_clock::now();
  const auto racing = [&] {
    const auto now = std::chrono::steady_clock::now();
    if (now - start < std::chrono::seconds(3)) return true;
    return (swaps.load() <= 100 || entered == 0) && now - start < std::chrono::seconds(60);
  };
  for (int run = 0; (run < 3000 || swaps.load() <= 100 || entered == 0) && racing(); ++run) {
    RecordedWorker search;
    search.Run(Criteria(tree.Path("t/*.txt")));
    failures += search.Port.OpenFailures.size();
    for (const std::string& text : search.Port.Texts()) {
      ASSERT_EQ(text.find("secret"), std::string::npos) << "run " << run << " left the tree";
      entered += text.rfind("  File : inside.txt", 0) == 0;
    }
  }
  done = true;
  flipper.join();
  EXPECT_GT(swaps.load(), 100);
  EXPECT_GT(entered, 0) << "the folder itself must still be searched when it stays put";
  EXPECT_EQ(failures, 0u) << "a link swapped in is passed over, not reported";
}

// When the walk comes back to a folder whose descriptor it gave up, it
// takes up the very folder it left, wherever that has moved meanwhile, and
// never a folder put in its place.
TEST(Walk, AFolderMovedMeanwhileIsFollowedNotItsReplacement) {
  TempTree tree;
  const std::string a = tree.AddDir("top/a");
  const std::set<std::string> deepFiles = AddBushyTree(a, FolderStack::kMaxOpen + 4, 8);
  const std::vector<std::string> order = FolderMaker(a).SubfoldersInReadOrder();
  std::string deepest = a;
  for (const std::string& file : deepFiles)
    deepest = std::max(deepest, file.substr(0, file.rfind('/')));

  RecordedWorker run;
  bool moved = false;
  run.Port.OnStatus = [&](const std::string& status) {
    if (moved || status != "Scanning directory " + deepest) return;
    moved = true;
    ASSERT_EQ(std::rename(a.c_str(), tree.Path("top/a.moved").c_str()), 0);
    for (const std::string& name : order) tree.AddFile("top/a/" + name + "/secret.txt", "x");
  };
  run.Run(Criteria(tree.Path("top/*.txt")));
  ASSERT_TRUE(moved);
  EXPECT_EQ(FilesShown(run), deepFiles);
}

// Coming back up from a folder that was moved away meanwhile, ".." leads
// elsewhere: the walk must not go on there, but name by name from above,
// and only into the very folder it left.
TEST(Walk, AFolderReachedAgainMustBeTheOneLeft) {
  const struct {
    const char* label;
    bool replaceTheFolderToo;
  } cases[] = {
      {"only the subtree just left was moved: found again from above", false},
      {"the folder itself was replaced too: gone, and told once", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempTree tree;
    const std::string a = tree.AddDir("top/a");
    const std::set<std::string> deepFiles = AddBushyTree(a, FolderStack::kMaxOpen + 4, 8);
    const std::vector<std::string> order = FolderMaker(a).SubfoldersInReadOrder();
    // Where ".." leads from the moved subtree: folders of the same names, not to be searched.
    for (std::size_t i = 1; i < order.size(); ++i)
      tree.AddFile("elsewhere/" + order[i] + "/secret.txt", "x");

    RecordedWorker run;
    const std::vector<std::pair<std::string, int>>& failures = run.Port.OpenFailures;
    bool moved = false;
    run.Port.OnStatus = [&](const std::string& status) {
      // Announced once the walk is back from the first subfolder, before
      // it takes up a's descriptor again.
      if (moved || status != "Scanning directory " + a + "/" + order[1]) return;
      moved = true;
      ASSERT_EQ(
          std::rename((a + "/" + order[0]).c_str(), tree.Path("elsewhere/" + order[0]).c_str()), 0);
      if (c.replaceTheFolderToo) {
        ASSERT_EQ(std::rename(a.c_str(), tree.Path("top/a.old").c_str()), 0);
        tree.AddFile("top/a/" + order[1] + "/secret.txt", "x");
      }
    };
    run.Run(Criteria(tree.Path("top/*.txt")));
    ASSERT_TRUE(moved);
    for (const std::string& file : FilesShown(run))
      EXPECT_EQ(file.find("secret"), std::string::npos) << file;
    std::set<std::string> expected;
    for (const std::string& file : deepFiles) {
      const bool inLaterSubfolder =
          file.rfind(a + "/" + order[0] + "/", 0) != 0 && file != a + "/f0.txt";
      if (!c.replaceTheFolderToo || !inLaterSubfolder) expected.insert(file);
    }
    EXPECT_EQ(FilesShown(run), expected);
    if (c.replaceTheFolderToo) {
      EXPECT_EQ(failures, (std::vector<std::pair<std::string, int>>{{a, ENOENT}}));
    } else {
      EXPECT_TRUE(failures.empty());
    }
  }
}

TEST(WalkPlan, GoesOntoAPseudoFileSystemOnlyFromWithin) {
  const WalkPlan plan("/", "*", true, false);
  const auto enter = [&](const char* parentPath, const char* name) {
    UniqueFd parent(OpenNamedFolder(SystemFolders(), parentPath));
    struct stat status {};
    EXPECT_EQ(fstat(parent.Get(), &status), 0) << parentPath;
    UniqueFd fd;
    FileIdentity identity;
    errno = 0;
    return plan.OpenSubfolderToEnter(SystemFolders(), parent.Get(), {status.st_dev, status.st_ino},
                                     name, fd, identity);
  };
  EXPECT_EQ(enter("/", "proc"), Entering::Refused);
  EXPECT_EQ(enter("/proc", "self"), Entering::Failed);  // a link
  EXPECT_EQ(errno, ENOTDIR);
  EXPECT_EQ(enter("/proc", "sys"), Entering::Entered);
}

}  // namespace
}  // namespace quarrix
