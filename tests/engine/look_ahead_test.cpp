// SPDX-License-Identifier: GPL-3.0-or-later
// The helpers that search ahead of the worker: a search shows exactly what
// it shows without them, however many there are, in whatever order they
// finish, whether they are held or never answer, and whatever happens to a
// file while the search runs; and nothing waits for one.
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/look_ahead/file_facts.h"
#include "engine/look_ahead/file_searcher.h"
#include "engine/text/text_search.h"
#include "engine/unique_fd.h"
#include "engine/walk/walk_plan.h"
#include "tests/support/fifo_writer.h"
#include "tests/support/hang_limit.h"
#include "tests/support/recording_port.h"
#include "tests/support/temp_tree.h"

namespace quarrix {
namespace {

using namespace std::chrono_literals;
using testing::FifoWriter;
using testing::RecordedWorker;

// Helpers run in the idle scheduling class: on a machine busy with other
// tests they may wait long for a CPU, but never this long.
constexpr std::chrono::milliseconds kHangLimit{kHang};

// The real searcher, which records the names it found facts for and can
// hold the search of one name until let go.
class RecordingSearcher : public FileSearcher {
 public:
  explicit RecordingSearcher(std::size_t budget = kBudget) : FileSearcher(budget) {}

  Result Search(const WalkPlan& plan, TextSearch& search, int folder, const char* name,
                const std::function<bool()>& abandoned) override {
    {
      std::unique_lock lock(mutex_);
      searching_.insert(name);
      changed_.notify_all();
      changed_.wait(lock, [&] { return held_.count(name) == 0; });
    }
    Result found = FileSearcher::Search(plan, search, folder, name, abandoned);
    std::lock_guard lock(mutex_);
    if (found.Facts) answered_.insert(name);
    changed_.notify_all();
    return found;
  }

  void Hold(const std::string& name) {
    std::lock_guard lock(mutex_);
    held_.insert(name);
  }
  void LetGo() {
    std::lock_guard lock(mutex_);
    held_.clear();
    changed_.notify_all();
  }
  bool WaitForAnswer(const std::string& name) {
    return WaitFor([&] { return answered_.count(name) != 0; });
  }
  bool WaitForSearchOf(const std::string& name) {
    return WaitFor([&] { return searching_.count(name) != 0; });
  }
  bool WaitForAnyAnswer() {
    return WaitFor([&] { return !answered_.empty(); });
  }
  std::set<std::string> Answered() {
    std::lock_guard lock(mutex_);
    return answered_;
  }

 private:
  bool WaitFor(const std::function<bool()>& done) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kHangLimit, done);
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::set<std::string> held_;
  std::set<std::string> searching_;
  std::set<std::string> answered_;
};

SearchCriteria Criteria(const std::string& spec, const std::string& text) {
  SearchCriteria criteria;
  criteria.FileSpec = spec;
  criteria.SearchText = text;
  criteria.SearchSubDirs = true;
  return criteria;
}

// Everything the port was told: the lines with their looks, and the files
// that failed or were passed over.
std::vector<std::string> Transcript(const testing::RecordingPort& port) {
  std::vector<std::string> told = port.StyledTexts();
  for (const auto& [path, error] : port.OpenFailures) {
    told.push_back("open failed: " + path + " " + std::to_string(error));
  }
  for (const auto& [path, error] : port.ReadFailures) {
    told.push_back("read failed: " + path + " " + std::to_string(error));
  }
  for (const std::string& path : port.PassedOver) told.push_back("passed over: " + path);
  return told;
}

// Whether a line of the transcript ends with `text`.
bool Says(const std::vector<std::string>& transcript, const std::string& text) {
  return std::any_of(transcript.begin(), transcript.end(),
                     [&](const std::string& line) { return line.ends_with(text); });
}

std::vector<std::string> RunWith(std::size_t helpers, const SearchCriteria& criteria,
                                 const std::shared_ptr<FileSearcher>& searcher = nullptr,
                                 const std::function<void()>& atFirstLine = {}) {
  RecordedWorker run;
  run.Worker.LookAheadHelpers = helpers;
  // Without the read-ahead the look-ahead starts at once; with it, only
  // once the read-ahead has found many files cached, which a small tree
  // never has.
  run.Worker.Warmer = nullptr;
  if (searcher) run.Worker.AheadSearcher = searcher;
  bool first = true;
  run.Port.OnLine = [&](const testing::RecordedLine&) {
    if (first && atFirstLine) atFirstLine();
    first = false;
  };
  run.Run(criteria);
  return Transcript(run.Port);
}

void Rewrite(const std::string& path, const std::string& contents) {
  UniqueFd fd(::open(path.c_str(), O_WRONLY));
  ASSERT_TRUE(fd.IsOpen());
  ASSERT_EQ(::pwrite(fd.Get(), contents.data(), contents.size(), 0),
            static_cast<ssize_t>(contents.size()));
}

// A tree with matches near and far, in every folder, a FIFO whose writer
// waits, a link, an empty file, a file that cannot be read and the excluded
// file.
class Tree {
 public:
  Tree() {
    for (int folder = 0; folder < 6; ++folder) {
      const std::string dir = "t/" + std::string(folder, 'd') + "/";
      for (int i = 0; i < 40; ++i) {
        std::string text = "line one\nline two\n";
        if ((i * 7 + folder) % 13 == 0) text += "the NEEDLE is here\nafter it\nneedle again\n";
        tree_.AddFile(dir + "f" + std::to_string(i) + ".txt", text);
      }
    }
    tree_.AddFile("t/empty.txt", "");
    tree_.AddFifo("t/pipe.txt");
    tree_.AddSymlink("t/link.txt", "d/f0.txt");
    tree_.AddSymlink("t/dangling.txt", "nowhere.txt");
    const std::string locked = tree_.AddFile("t/d/locked.txt", "needle\n");
    ::chmod(locked.c_str(), 0);
  }
  SearchCriteria Search() const { return Criteria(tree_.Path("t/*.txt"), "needle"); }
  TempTree& Files() { return tree_; }

 private:
  TempTree tree_;
};

TEST(MatchLookAhead, TheSameReportWithAnyNumberOfHelpers) {
  Tree tree;
  FifoWriter writer(tree.Files().Path("t/pipe.txt"), "data");
  const std::vector<std::string> expected = RunWith(0, tree.Search());
  ASSERT_TRUE(Says(expected, "Found 245 file(s)"));
  for (const std::size_t helpers : {1, 2, 4, 16}) {
    SCOPED_TRACE(helpers);
    auto searcher = std::make_shared<RecordingSearcher>();
    // The worker waits at its first line until a helper has answered, so
    // that the helpers are sure to have done some of the work.
    EXPECT_EQ(RunWith(helpers, tree.Search(), searcher,
                      [&] { ASSERT_TRUE(searcher->WaitForAnyAnswer()); }),
              expected);
    EXPECT_FALSE(searcher->Answered().empty());
  }
  EXPECT_TRUE(writer.StillWaits());
}

// Helpers that finish out of order, one held until the worker has passed
// its file, and one that never answers: the worker takes over each file a
// helper holds, and the report stays the same.
TEST(MatchLookAhead, HeldHelpersChangeNothing) {
  Tree tree;
  const std::vector<std::string> expected = RunWith(0, tree.Search());
  struct Case {
    const char* name;
    std::function<void(RecordingSearcher&)> before;
    std::function<void(RecordingSearcher&)> atFirstLine;
  };
  const Case cases[] = {
      {"out of order: an early file waits for a later one",
       [](RecordingSearcher& s) { s.Hold("f1.txt"); },
       [](RecordingSearcher& s) {
         ASSERT_TRUE(s.WaitForAnswer("f9.txt"));
         s.LetGo();
       }},
      {"held until the worker has passed it", [](RecordingSearcher& s) { s.Hold("f3.txt"); },
       [](RecordingSearcher& s) { ASSERT_TRUE(s.WaitForSearchOf("f3.txt")); }},
      {"never answers", [](RecordingSearcher& s) { s.Hold("f5.txt"); }, [](RecordingSearcher&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto searcher = std::make_shared<RecordingSearcher>();
    c.before(*searcher);
    EXPECT_EQ(RunWith(4, tree.Search(), searcher, [&] { c.atFirstLine(*searcher); }), expected);
    searcher->LetGo();
  }
}

// A file whose frames pass the budget is searched by the worker itself.
TEST(MatchLookAhead, AFileOverTheBudgetIsLeftToTheWorker) {
  TempTree tree;
  std::string many;
  for (int i = 0; i < 400; ++i) many += "needle " + std::to_string(i) + "\n";
  tree.AddFile("t/a.txt", "needle\n");
  tree.AddFile("t/sub/many.txt", many);
  tree.AddFile("t/sub/deeper/few.txt", "x\nneedle\n");
  const SearchCriteria criteria = Criteria(tree.Path("t/*.txt"), "needle");
  auto searcher = std::make_shared<RecordingSearcher>(1024);
  EXPECT_EQ(
      RunWith(2, criteria, searcher, [&] { ASSERT_TRUE(searcher->WaitForAnswer("few.txt")); }),
      RunWith(0, criteria));
  EXPECT_EQ(searcher->Answered().count("many.txt"), 0u);
}

// A file changed while the search runs, after a helper read it: the report
// shows the file as it was at one moment of the run, whole, and lists it
// once.
TEST(MatchLookAhead, AFileChangedDuringTheRunIsShownInOneOfItsStates) {
  struct Case {
    const char* name;
    std::function<void(TempTree&, const std::string&)> change;
  };
  const Case cases[] = {
      {"grown",
       [](TempTree&, const std::string& path) {
         UniqueFd fd(::open(path.c_str(), O_WRONLY | O_APPEND));
         ASSERT_EQ(::write(fd.Get(), "a needle\n", 9), 9);
       }},
      {"shrunk",
       [](TempTree&, const std::string& path) {
         Rewrite(path, "needle\n");
         ASSERT_EQ(::truncate(path.c_str(), 7), 0);
       }},
      {"rewritten with the same size",
       [](TempTree&, const std::string& path) {
         Rewrite(path, "needle here!\nand more needle\n");
       }},
      {"replaced by another",
       [](TempTree& tree, const std::string& path) {
         const std::string other = tree.AddFile("other.dat", "needle here!\n");
         ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    tree.AddFile("t/a.txt", "needle\n");
    for (int i = 0; i < 5; ++i) tree.AddFile("t/sub/f" + std::to_string(i) + ".txt", "plain\n");
    const std::string target = tree.AddFile("t/sub/target.txt", "one needle\nand another needle\n");
    const SearchCriteria criteria = Criteria(tree.Path("t/*.txt"), "needle");
    const std::vector<std::string> before = RunWith(0, criteria);

    auto searcher = std::make_shared<RecordingSearcher>();
    const std::vector<std::string> seen = RunWith(4, criteria, searcher, [&] {
      ASSERT_TRUE(searcher->WaitForAnswer("target.txt"));
      c.change(tree, target);
    });
    const std::vector<std::string> after = RunWith(0, criteria);
    EXPECT_TRUE(seen == before || seen == after);
  }
}

// What a helper finds in one file: what the worker's own search of it
// reports, a link followed as the worker follows it; nothing opened that
// the worker would not open.
TEST(FileSearcher, FindsWhatTheWorkersSearchReports) {
  TempTree tree;
  tree.AddFile("t/hit.txt", "x\nneedle\n");
  tree.AddFile("t/miss.txt", "x\ny\n");
  tree.AddSymlink("t/link.txt", "hit.txt");
  tree.AddSymlink("t/dangling.txt", "nowhere");
  tree.AddFifo("t/pipe.txt");
  const std::string excluded = tree.AddFile("t/self.txt", "needle\n");
  struct stat self {};
  ASSERT_EQ(::stat(excluded.c_str(), &self), 0);
  const FileIdentity selfIdentity{self.st_dev, self.st_ino};
  const WalkPlan plan(tree.Path("t/"), "*.txt", false, true, selfIdentity);
  UniqueFd folder(::open(tree.Path("t").c_str(), O_RDONLY | O_DIRECTORY));
  TextSearch search("needle");
  const std::function<bool()> goOn = [] { return false; };
  FifoWriter writer(tree.Path("t/pipe.txt"), "data");

  FileSearcher searcher;
  for (const char* name : {"hit.txt", "link.txt"}) {
    const auto facts = searcher.Search(plan, search, folder.Get(), name, goOn).Facts;
    ASSERT_TRUE(facts) << name;
    EXPECT_TRUE(facts->Opened);
    EXPECT_EQ(facts->Size, 9u);
    EXPECT_EQ(facts->Text, "xneedle") << name;
  }
  const auto miss = searcher.Search(plan, search, folder.Get(), "miss.txt", goOn).Facts;
  ASSERT_TRUE(miss);
  EXPECT_TRUE(miss->Records.empty());
  for (const char* name : {"pipe.txt", "dangling.txt"}) {
    const auto facts = searcher.Search(plan, search, folder.Get(), name, goOn).Facts;
    ASSERT_TRUE(facts) << name;
    EXPECT_FALSE(facts->Opened) << name;
    EXPECT_EQ(facts->OpenError, 0) << name;
  }
  const auto gone = searcher.Search(plan, search, folder.Get(), "gone.txt", goOn).Facts;
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->OpenError, ENOENT);
  const auto self2 = searcher.Search(plan, search, folder.Get(), "self.txt", goOn).Facts;
  ASSERT_TRUE(self2);
  EXPECT_EQ(self2->Identity, selfIdentity);
  EXPECT_TRUE(self2->Records.empty());
  EXPECT_TRUE(writer.StillWaits());

  // A search abandoned (the worker took the file over) finds nothing.
  EXPECT_FALSE(searcher.Search(plan, search, folder.Get(), "hit.txt", [] { return true; }).Facts);
}

// A file that is not in the page cache is left to the worker: a helper
// never makes the disk wait.
TEST(FileSearcher, LeavesAFileNotInTheCacheToTheWorker) {
  TempTree tree;
  std::string big(4 << 20, 'x');
  for (std::size_t i = 80; i < big.size(); i += 81) big[i] = '\n';
  const std::string path = tree.AddFile("t/big.txt", big);
  {
    UniqueFd fd(::open(path.c_str(), O_RDONLY));
    ASSERT_EQ(::fdatasync(fd.Get()), 0);
    ASSERT_EQ(::posix_fadvise(fd.Get(), 0, 0, POSIX_FADV_DONTNEED), 0);
  }
  const WalkPlan plan(tree.Path("t/"), "*.txt", false, true);
  UniqueFd folder(::open(tree.Path("t").c_str(), O_RDONLY | O_DIRECTORY));
  TextSearch search("needle");
  const FileSearcher::Result found =
      FileSearcher().Search(plan, search, folder.Get(), "big.txt", [] { return false; });
  // A file system that keeps its files in memory has no disk to wait for.
  struct statfs where {};
  ASSERT_EQ(::statfs(path.c_str(), &where), 0);
  const bool inMemory = where.f_type == TMPFS_MAGIC || where.f_type == RAMFS_MAGIC;
  EXPECT_EQ(found.Facts.has_value(), inMemory);
  EXPECT_EQ(found.WouldWait, !inMemory);
}

// Nothing waits for a helper held in a call (a hung file system): the
// worker's run ends, and the helper lets go once the call returns.
TEST(MatchLookAhead, NothingWaitsForAHelperHeldInACall) {
  TempTree tree;
  tree.AddFile("t/a.txt", "needle\n");
  tree.AddFile("t/b.txt", "needle\n");
  tree.AddFile("t/sub/held.txt", "plain\n");
  auto searcher = std::make_shared<RecordingSearcher>();
  searcher->Hold("held.txt");
  std::weak_ptr<RecordingSearcher> alive = searcher;
  const std::vector<std::string> seen =
      RunWith(2, Criteria(tree.Path("t/*.txt"), "needle"), searcher,
              [&] { ASSERT_TRUE(searcher->WaitForSearchOf("held.txt")); });
  EXPECT_TRUE(Says(seen, "Found 3 file(s)"));
  EXPECT_FALSE(alive.expired());
  searcher->LetGo();
  searcher.reset();
  const auto limit = std::chrono::steady_clock::now() + kHangLimit;
  while (!alive.expired() && std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_TRUE(alive.expired());
}

}  // namespace
}  // namespace quarrix
