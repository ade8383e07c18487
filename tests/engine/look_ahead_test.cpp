// SPDX-License-Identifier: GPL-3.0-or-later
// The helpers that do the walk's work ahead of the worker: a search shows
// exactly what it shows without them, however many there are, in whatever
// order they finish, whether they are held or never answer, and whatever
// happens to a file while the search runs; they go no further ahead than
// their bound, nowhere the search would not go, and nothing waits for one.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/ahead/file_facts.h"
#include "engine/ahead/file_searcher.h"
#include "engine/ahead/look_ahead.h"
#include "engine/text/text_search.h"
#include "engine/unique_fd.h"
#include "engine/walk/file_system_type.h"
#include "engine/walk/folder_entries.h"
#include "engine/walk/folder_source.h"
#include "engine/walk/walk_plan.h"
#include "tests/support/fifo_writer.h"
#include "tests/support/hang_limit.h"
#include "tests/support/open_watch.h"
#include "tests/support/recording_port.h"
#include "tests/support/temp_tree.h"

namespace quarrix {
namespace {

using namespace std::chrono_literals;
using testing::FifoWriter;
using testing::OpenWatch;
using testing::RecordedWorker;

// On a machine busy with other tests helpers may wait long for a CPU, but
// never this long.
constexpr std::chrono::milliseconds kHangLimit{kHang};

bool WaitUntil(const std::function<bool()>& done) {
  const auto hang = std::chrono::steady_clock::now() + kHangLimit;
  while (!done() && std::chrono::steady_clock::now() < hang) std::this_thread::sleep_for(2ms);
  return done();
}

FileIdentity IdentityOfPath(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return {status.st_dev, status.st_ino};
}

// The real searcher, which records the names it found facts for and can
// hold the search of one name until let go.
class RecordingSearcher : public FileSearcher {
 public:
  explicit RecordingSearcher(std::size_t budget = kBudget) : FileSearcher(budget) {}

  std::optional<FileFacts> Search(const WalkPlan& plan, TextSearch& search, int folder,
                                  dev_t folderDevice, const char* name,
                                  const std::function<bool()>& abandoned) override {
    {
      std::unique_lock lock(mutex_);
      searching_.insert(name);
      changed_.notify_all();
      changed_.wait(lock, [&] { return held_.count(name) == 0; });
    }
    std::optional<FileFacts> found =
        FileSearcher::Search(plan, search, folder, folderDevice, name, abandoned);
    std::lock_guard lock(mutex_);
    if (found) answered_.insert(name);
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

// Everything the port was told: the lines with their looks (and numbers, if
// asked), and the files that failed or were passed over.
std::vector<std::string> Transcript(const testing::RecordingPort& port, bool numbers = false) {
  std::vector<std::string> told = port.StyledTexts();
  for (std::size_t i = 0; numbers && i < told.size(); ++i) {
    const LineOrigin& origin = port.Lines[i].Origin;
    told[i] +=
        " " + std::to_string(origin.LineNumber) + "/" + std::to_string(origin.FileLineNumber);
  }
  for (const auto& [path, error] : port.OpenFailures) {
    told.push_back("open failed: " + path + " " + std::to_string(error));
  }
  for (const auto& [path, error] : port.ReadFailures) {
    told.push_back("read failed: " + path + " " + std::to_string(error));
  }
  for (const std::string& path : port.PassedOver) told.push_back("passed over: " + path);
  for (const auto& [line, counts] : port.PassedOverReports) {
    std::string reasons = "passed over, by reason, after line " + std::to_string(line) + ":";
    for (const std::uint64_t count : counts.ByReason) reasons += " " + std::to_string(count);
    told.push_back(reasons);
  }
  return told;
}

// Whether a line of the transcript ends with `text`.
bool Says(const std::vector<std::string>& transcript, const std::string& text) {
  return std::any_of(transcript.begin(), transcript.end(),
                     [&](const std::string& line) { return line.ends_with(text); });
}

std::vector<std::string> RunWith(std::size_t helpers, const SearchCriteria& criteria,
                                 const std::shared_ptr<FileSearcher>& searcher = nullptr,
                                 const std::function<void()>& atFirstLine = {},
                                 bool numbers = false) {
  RecordedWorker run;
  run.Worker.LookAheadHelpers = helpers;
  if (searcher) run.Worker.AheadSearcher = searcher;
  bool first = true;
  run.Port.OnLine = [&](const testing::RecordedLine&) {
    if (first && atFirstLine) atFirstLine();
    first = false;
  };
  run.Run(criteria);
  return Transcript(run.Port, numbers);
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
    // What the walk passes over is counted by the helper that reads the
    // folder, for the worker to add.
    tree_.AddSymlink("t/dd/folder link", "../d");
    tree_.AddFile("t/ddd/.hidden/needle.txt", "needle\n");
    const std::string locked = tree_.AddFile("t/d/locked.txt", "needle\n");
    ::chmod(locked.c_str(), 0);
  }
  SearchCriteria Search() const { return Criteria(tree_.Path("t/*.txt"), "needle"); }
  TempTree& Files() { return tree_; }

 private:
  TempTree tree_;
};

TEST(LookAhead, TheSameReportWithAnyNumberOfHelpers) {
  Tree tree;
  FifoWriter writer(tree.Files().Path("t/pipe.txt"), "data");
  const std::vector<std::string> expected = RunWith(0, tree.Search());
  ASSERT_TRUE(Says(expected, "Found 245 file(s)"));
  // A hidden folder, a link to a folder and the FIFO (and the locked file,
  // unless the test runs as root).
  ASSERT_NE(expected.back().find(": 1 0 1 1 0 0 "), std::string::npos) << expected.back();
  SearchCriteria listing = tree.Search();
  listing.SearchText.clear();
  const std::vector<std::string> listed = RunWith(0, listing);
  ASSERT_TRUE(Says(listed, "Found 245 file(s)"));
  for (const std::size_t helpers : {1, 2, 4, 16}) {
    SCOPED_TRACE(helpers);
    auto searcher = std::make_shared<RecordingSearcher>();
    // The worker waits at its first line until a helper has answered, so
    // that the helpers are sure to have done some of the work.
    EXPECT_EQ(RunWith(helpers, tree.Search(), searcher,
                      [&] { ASSERT_TRUE(searcher->WaitForAnyAnswer()); }),
              expected);
    EXPECT_FALSE(searcher->Answered().empty());
    EXPECT_EQ(RunWith(helpers, listing), listed);
  }
  EXPECT_TRUE(writer.StillWaits());
}

// What a helper keeps of a file replays as the worker's own search shows
// it, whatever the context: the frames' lines and both numbers of each.
TEST(LookAhead, TheSameFramesAndNumbersWithAnyContext) {
  TempTree tree;
  for (int i = 0; i < 60; ++i) {
    std::string text;
    for (int line = 0; line < 40; ++line) {
      if ((line * 7 + i) % 11 == 0) text += std::string(600 + 97 * (line % 9), 'w') + "\n";
      text += (line * 5 + i) % 13 == 0 ? "a needle here\n" : "line " + std::to_string(line) + "\n";
    }
    tree.AddFile("t/" + std::string(i % 3, 'd') + "/f" + std::to_string(i) + ".txt", text);
  }
  for (const auto& [before, after] : {std::pair{4, 4}, {0, 0}, {9, 1}, {1, 12}}) {
    SCOPED_TRACE(std::to_string(before) + " before, " + std::to_string(after) + " after");
    SearchCriteria criteria = Criteria(tree.Path("t/*.txt"), "needle");
    criteria.Matching.LinesBefore = static_cast<std::size_t>(before);
    criteria.Matching.LinesAfter = static_cast<std::size_t>(after);
    const std::vector<std::string> expected = RunWith(0, criteria, nullptr, {}, true);
    ASSERT_TRUE(Says(expected, "Found 60 file(s) 0/0"));
    auto searcher = std::make_shared<RecordingSearcher>();
    EXPECT_EQ(RunWith(
                  4, criteria, searcher, [&] { ASSERT_TRUE(searcher->WaitForAnyAnswer()); }, true),
              expected);
    EXPECT_FALSE(searcher->Answered().empty());
  }
}

// Helpers that finish out of order, one held until the worker has passed
// its file, and one that never answers: the worker takes over each file a
// helper holds, and the report stays the same.
TEST(LookAhead, HeldHelpersChangeNothing) {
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
TEST(LookAhead, AFileOverTheBudgetIsLeftToTheWorker) {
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
TEST(LookAhead, AFileChangedDuringTheRunIsShownInOneOfItsStates) {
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

  FileSearcher fileSearcher;
  const auto find = [&](const char* name, const std::function<bool()>& abandoned) {
    return fileSearcher.Search(plan, search, folder.Get(), self.st_dev, name, abandoned);
  };
  for (const char* name : {"hit.txt", "link.txt"}) {
    const auto facts = find(name, goOn);
    ASSERT_TRUE(facts) << name;
    EXPECT_TRUE(facts->Opened);
    EXPECT_EQ(facts->Size, 9u);
    EXPECT_EQ(facts->Text, "xneedle") << name;
  }
  const auto miss = find("miss.txt", goOn);
  ASSERT_TRUE(miss);
  EXPECT_TRUE(miss->Records.empty());
  for (const char* name : {"pipe.txt", "dangling.txt"}) {
    const auto facts = find(name, goOn);
    ASSERT_TRUE(facts) << name;
    EXPECT_FALSE(facts->Opened) << name;
    EXPECT_EQ(facts->OpenError, 0) << name;
  }
  const auto gone = find("gone.txt", goOn);
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->OpenError, ENOENT);
  const auto self2 = find("self.txt", goOn);
  ASSERT_TRUE(self2);
  EXPECT_EQ(self2->Identity, selfIdentity);
  EXPECT_TRUE(self2->Records.empty());
  EXPECT_TRUE(writer.StillWaits());

  // A search abandoned (the worker took the file over) finds nothing.
  EXPECT_FALSE(find("hit.txt", [] { return true; }));
  // So does a file on another file system than its folder's (one mounted
  // over the entry), whose reads may not end as the folder's do.
  EXPECT_FALSE(fileSearcher.Search(plan, search, folder.Get(), self.st_dev + 1, "hit.txt", goOn));
}

// Nothing waits for a helper held in a call (a hung file system): the
// worker's run ends, and the helper lets go once the call returns.
TEST(LookAhead, NothingWaitsForAHelperHeldInACall) {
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

// A signal sent to the process goes to a thread that takes it at once, never
// to a helper, which may be held in a read or wait long for a CPU on a busy
// machine.
TEST(LookAhead, HelpersTakeNoSignal) {
  TempTree tree;
  tree.AddFile("t/a.txt", "needle\n");
  tree.AddFile("t/sub/held.txt", "plain\n");
  auto searcher = std::make_shared<RecordingSearcher>();
  searcher->Hold("held.txt");
  std::vector<std::string> blocked;
  int helpers = 0;
  RunWith(2, Criteria(tree.Path("t/*.txt"), "needle"), searcher, [&] {
    ASSERT_TRUE(searcher->WaitForSearchOf("held.txt"));
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
      std::ifstream comm(task.path() / "comm");
      std::string name;
      std::getline(comm, name);
      if (name != "quarrix-helper") continue;
      ++helpers;
      std::ifstream status(task.path() / "status");
      for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigBlk:", 0) == 0) blocked.push_back(line);
      }
    }
  });
  searcher->LetGo();
  EXPECT_GT(helpers, 0);
  for (const std::string& line : blocked) {
    // SIGINT is signal 2, the second bit of the mask.
    const unsigned long mask =
        std::stoul(line.substr(line.find_first_not_of(" \t", 7)), nullptr, 16);
    EXPECT_NE(mask & (1UL << (SIGINT - 1)), 0UL) << line;
  }
}

// A listing's helpers read the folders the worker comes to next, no more
// than the bounds ahead of it (on folders, or on the entries they hold; a
// folder here holds one), and nothing else: no FIFO (whose writer would be
// released), no folder through a link. The worker's stop or quit request
// ends them, with nothing more opened.
TEST(LookAhead, ReadsTheNextFoldersWithinTheBoundsAndStops) {
  TempTree tree;
  for (int i = 0; i < 30; ++i) tree.AddFile("t/s" + std::to_string(100 + i) + "/a.txt", "x");
  tree.AddFile("outside/b.txt", "x");
  tree.AddSymlink("t/link", "../outside");
  const WalkPlan plan(tree.Path("t") + "/", "*.txt", true, false);
  const FileIdentity start = IdentityOfPath(tree.Path("t"));
  const LookAhead::Limits bounds[] = {{.Folders = 4, .Helpers = 3},
                                      {.Folders = 100, .Entries = 4, .Helpers = 3}};
  int run = 0;
  for (const LookAhead::Limits& limits : bounds) {
    for (const bool byQuit : {false, true}) {
      SCOPED_TRACE(std::string(byQuit ? "quit" : "stop") + ", bound on " +
                   (limits.Folders == 4 ? "folders" : "entries"));
      FifoWriter writer(tree.AddFifo("t/pipe" + std::to_string(run++) + ".txt"), "data");
      OpenWatch watch(tree.Path("t"));
      OpenWatch outside(tree.Path("outside"));
      std::atomic<bool> stop{false};
      std::atomic<bool> quit{false};
      auto ahead = std::make_unique<LookAhead>(plan, start, "", MatchOptions{},
                                               SystemFileSearcher(), stop, quit, limits);
      const std::weak_ptr<const void> helpers = ahead->Helpers();
      ahead->FolderVisited({}, start);
      const auto opened = [&] { return watch.Opened().size(); };
      ASSERT_TRUE(WaitUntil([&] { return opened() >= 4; }));
      std::this_thread::sleep_for(50ms);  // time to go too far, were they to
      EXPECT_EQ(opened(), 4u);
      for (std::uint32_t i = 0; i < 10; ++i) {
        ahead->FolderVisited(WalkPosition{i}, FileIdentity{});
        ASSERT_TRUE(WaitUntil([&] { return opened() >= 5 + i; }));
      }
      (byQuit ? quit : stop) = true;
      ahead->FolderVisited(WalkPosition{10}, FileIdentity{});
      std::this_thread::sleep_for(50ms);  // time to read on, were they to
      EXPECT_EQ(opened(), 14u);
      EXPECT_TRUE(outside.Opened().empty());
      EXPECT_EQ(writer.Drain(), "data");
      ahead.reset();
      EXPECT_TRUE(WaitUntil([&] { return helpers.expired(); }));
    }
  }
}

// What a helper read in a folder goes to the worker only when the worker
// entered that very folder, and once; anything else the worker reads
// itself.
TEST(LookAhead, HandsFactsOnlyToTheFolderTheWorkerEntered) {
  TempTree tree;
  for (const char* name : {"a", "b", "c"}) tree.AddFile(std::string("t/") + name + "/x.txt", "x");
  const WalkPlan plan(tree.Path("t") + "/", "*.txt", true, false);
  // Where each subfolder comes, as the walk lists them.
  UniqueFd top(::open(tree.Path("t").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  FolderEntries topEntries;
  ASSERT_EQ(topEntries.Read(SystemFolders(), top.Get()), 0);
  std::vector<std::string> order;
  plan.AppendSubfolders(topEntries, top.Get(), order);
  ASSERT_EQ(order.size(), 3u);
  const FileIdentity start = IdentityOfPath(tree.Path("t"));

  // The worker comes to a folder once, and a read that ends later is not
  // kept; so each try waits longer for the reads, for as long as a loaded
  // machine may keep the helpers from running.
  const auto hang = std::chrono::steady_clock::now() + kHangLimit;
  for (int attempt = 1;; ++attempt) {
    ASSERT_LT(std::chrono::steady_clock::now(), hang) << "no folder was handed over";
    OpenWatch watch(tree.Path("t"));
    std::atomic<bool> stop{false};
    std::atomic<bool> quit{false};
    LookAhead ahead(plan, start, "", MatchOptions{}, SystemFileSearcher(), stop, quit,
                    LookAhead::Limits{.Folders = 8, .Helpers = 2});
    ahead.FolderVisited({}, start);
    ASSERT_TRUE(WaitUntil([&] { return watch.Opened().size() >= 3; }));  // a, b and c
    std::this_thread::sleep_for(attempt * 10ms);

    EXPECT_FALSE(ahead.FolderVisited(WalkPosition{0}, IdentityOfPath(tree.Path("t/" + order[1]))))
        << "another folder at that place";
    const FileIdentity expected = IdentityOfPath(tree.Path("t/" + order[2]));
    const std::shared_ptr<const FolderFacts> facts = ahead.FolderVisited(WalkPosition{2}, expected);
    if (!facts) continue;
    EXPECT_EQ(facts->Identity, expected);
    ASSERT_EQ(facts->Visited.size(), 1u);
    EXPECT_EQ(facts->Visited[0].Name, "x.txt");
    EXPECT_EQ(facts->Visited[0].Size, 1);
    EXPECT_TRUE(facts->Subfolders.empty());
    EXPECT_FALSE(ahead.FolderVisited(WalkPosition{2}, expected)) << "once at most";
    break;
  }
}

// The look-ahead keeps to file systems whose reads end. One not yet entered
// is told by the mount table, so that a hung file system is never asked; the
// start, which the worker reads anyway, by its own folder.
TEST(ReadAheadFileSystems, OnlyLocalDiskFileSystemsAreReadAhead) {
  for (const char* local : {"ext4", "xfs", "btrfs", "tmpfs", "overlay"}) {
    EXPECT_TRUE(WalkPlan::ReadsAheadOn(local)) << local;
  }
  for (const char* other :
       {"nfs", "nfs4", "cifs", "smb3", "fuse", "fuse.sshfs", "9p", "proc", "devtmpfs", ""}) {
    EXPECT_FALSE(WalkPlan::ReadsAheadOn(other)) << other;
  }
  TempTree tree;
  // The tests' own trees lie on a disk.
  for (const auto& [path, local] : {std::pair{std::string("/proc"), false}, {tree.Root(), true}}) {
    const UniqueFd folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat status {};
    ASSERT_EQ(::fstat(folder.Get(), &status), 0) << path;
    EXPECT_EQ(WalkPlan::ReadsAheadOnFolder(folder.Get(), status.st_dev), local) << path;
  }
}

// In a chroot whose root is no mount point the mount table lacks the root's
// file system, as it lacks any that the process reaches only below its
// root; the start's file system is told all the same. Here a tmpfs, in a
// mount namespace of the child's own, is entered below its root, with no
// /proc at all to read a table from.
TEST(ReadAheadFileSystems, StartMissingFromTheMountTableIsReadAhead) {
  TempTree tree;
  tree.AddDir("m");
  const std::string mountPoint = tree.Path("m");
  constexpr int kCannot = 77, kTableHoldsIt = 3, kRefused = 1;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, nullptr) != 0 ||
        ::mkdir((mountPoint + "/below").c_str(), 0700) != 0 ||
        ::chroot((mountPoint + "/below").c_str()) != 0 || ::chdir("/") != 0) {
      ::_exit(kCannot);
    }
    const int start = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat status {};
    if (start < 0 || ::fstat(start, &status) != 0) ::_exit(kCannot);
    if (MountedFileSystemTypeOf(status.st_dev)) ::_exit(kTableHoldsIt);
    ::_exit(WalkPlan::ReadsAheadOnFolder(start, status.st_dev) ? 0 : kRefused);
  }
  int wait = 0;
  ASSERT_EQ(::waitpid(child, &wait, 0), child);
  ASSERT_TRUE(WIFEXITED(wait));
  if (WEXITSTATUS(wait) == kCannot) GTEST_SKIP() << "no mount namespace or chroot to be had here";
  EXPECT_EQ(WEXITSTATUS(wait), 0) << "1: refused; 3: the mount table held the device";
}

}  // namespace
}  // namespace quarrix
