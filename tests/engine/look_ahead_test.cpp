// SPDX-License-Identifier: GPL-3.0-or-later
// The look-ahead's scanners: a search shows exactly what it shows without
// them, whatever happens to a file between its scan and the worker's
// arrival; a scanner answers only where it may; and nothing waits for one.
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
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/look_ahead/file_match_scanner.h"
#include "engine/look_ahead/match_look_ahead.h"
#include "engine/text/text_search.h"
#include "engine/unique_fd.h"
#include "engine/walk/walk_plan.h"
#include "tests/support/fifo_writer.h"
#include "tests/support/recording_port.h"
#include "tests/support/temp_tree.h"

namespace quarrix {
namespace {

using namespace std::chrono_literals;
using testing::FifoWriter;
using testing::RecordedWorker;

// The real scanner, with no settling time (the files of a test are new),
// that records its answers by name and can hold a scan of one name until
// let go.
class RecordingScanner : public FileMatchScanner {
 public:
  RecordingScanner() : FileMatchScanner(0ns) {}

  Result Scan(const WalkPlan& plan, TextSearch& search, int folder, const char* name,
              const std::function<bool()>& abandoned) override {
    {
      std::unique_lock lock(mutex_);
      scanning_.insert(name);
      changed_.notify_all();
      changed_.wait(lock, [&] { return held_ != name; });
    }
    Result scanned = FileMatchScanner::Scan(plan, search, folder, name, abandoned);
    std::lock_guard lock(mutex_);
    if (scanned.Answer) answers_[name] = *scanned.Answer;
    changed_.notify_all();
    return scanned;
  }

  void Hold(const std::string& name) {
    std::lock_guard lock(mutex_);
    held_ = name;
    changed_.notify_all();
  }
  // Wait until `name` was answered, any file was answered "no match", or
  // `name` is being scanned; false after half a minute. Scanners run in the
  // idle scheduling class: on a machine busy with other tests they may wait
  // long for a CPU.
  bool WaitForAnswer(const std::string& name) {
    return WaitFor([&] { return answers_.count(name) != 0; });
  }
  bool WaitForAnswerWithoutMatch() {
    return WaitFor([&] {
      return std::any_of(answers_.begin(), answers_.end(),
                         [](const auto& answered) { return !answered.second.HoldsMatch; });
    });
  }
  bool WaitForScanOf(const std::string& name) {
    return WaitFor([&] { return scanning_.count(name) != 0; });
  }
  std::map<std::string, ScanAnswer> Answers() {
    std::lock_guard lock(mutex_);
    return answers_;
  }

 private:
  bool WaitFor(const std::function<bool()>& done) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 60s, done);
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::string held_;
  std::set<std::string> scanning_;
  std::map<std::string, ScanAnswer> answers_;
};

SearchCriteria Criteria(const std::string& spec, const std::string& text) {
  SearchCriteria criteria;
  criteria.FileSpec = spec;
  criteria.SearchText = text;
  criteria.SearchSubDirs = true;
  return criteria;
}

std::vector<std::string> RunWith(std::size_t scanners, const SearchCriteria& criteria,
                                 const std::shared_ptr<FileMatchScanner>& scanner = nullptr,
                                 const std::function<void()>& atFirstLine = {}) {
  RecordedWorker run;
  run.Worker.LookAheadScanners = scanners;
  // Without the read-ahead the look-ahead starts at once; with it, only
  // once the read-ahead has found many files cached, which a small tree
  // never has.
  run.Worker.Warmer = nullptr;
  if (scanner) run.Worker.MatchScanner = scanner;
  bool first = true;
  run.Port.OnLine = [&](const testing::RecordedLine&) {
    if (first && atFirstLine) atFirstLine();
    first = false;
  };
  run.Run(criteria);
  return run.Port.Texts();
}

void Rewrite(const std::string& path, const std::string& contents) {
  UniqueFd fd(::open(path.c_str(), O_WRONLY));
  ASSERT_TRUE(fd.IsOpen());
  ASSERT_EQ(::pwrite(fd.Get(), contents.data(), contents.size(), 0),
            static_cast<ssize_t>(contents.size()));
}

// While the worker is held at the first file's first line, the scanners
// answer for a file further on; then the file is changed, or a scanner has
// not answered, and the worker must show what the file holds by then.
TEST(MatchLookAhead, AFileChangedAfterItsScanIsSearchedAsItIsThen) {
  struct Case {
    const char* name;
    const char* before;
    std::function<void(TempTree&, const std::string&)> change;
    bool answered;  // whether the scanner answers before the worker comes
  };
  const Case cases[] = {
      {"grown", "nothing here\n",
       [](TempTree&, const std::string& path) {
         UniqueFd fd(::open(path.c_str(), O_WRONLY | O_APPEND));
         ASSERT_EQ(::write(fd.Get(), "a needle\n", 9), 9);
       },
       true},
      {"shrunk", "a long line without it\nand more\n",
       [](TempTree&, const std::string& path) {
         Rewrite(path, "needle\n");
         ASSERT_EQ(::truncate(path.c_str(), 7), 0);
       },
       true},
      {"rewritten with the same size", "nothing here\n",
       [](TempTree&, const std::string& path) { Rewrite(path, "needle here!\n"); }, true},
      {"replaced by another", "nothing here\n",
       [](TempTree& tree, const std::string& path) {
         const std::string other = tree.AddFile("other.txt", "needle here!\n");
         ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);
       },
       true},
      {"not answered yet", "a needle\n", [](TempTree&, const std::string&) {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    tree.AddFile("t/a.txt", "needle\n");
    tree.AddFile("t/b.txt", "needle\n");
    for (int i = 0; i < 5; ++i) tree.AddFile("t/sub/f" + std::to_string(i) + ".txt", "plain\n");
    const std::string target = tree.AddFile("t/sub/target.txt", c.before);
    const SearchCriteria criteria = Criteria(tree.Path("t/*.txt"), "needle");

    auto scanner = std::make_shared<RecordingScanner>();
    if (!c.answered) scanner->Hold("target.txt");
    const std::vector<std::string> seen = RunWith(4, criteria, scanner, [&] {
      if (c.answered) {
        ASSERT_TRUE(scanner->WaitForAnswer("target.txt"));
        EXPECT_FALSE(scanner->Answers().at("target.txt").HoldsMatch);
        // Time stamps that move in coarse steps must have moved.
        std::this_thread::sleep_for(20ms);
        c.change(tree, target);
      }
    });
    scanner->Hold("");
    EXPECT_EQ(seen, RunWith(0, criteria));
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "\t\tneedle") +
                  std::count(seen.begin(), seen.end(), "\t\ta needle") +
                  std::count(seen.begin(), seen.end(), "\t\tneedle here!"),
              3);
  }
}

// A tree with matches near and far, files in every folder, a FIFO, a link
// and an empty file: the same lines with no scanner, one, or four, and the
// scanners did answer.
TEST(MatchLookAhead, TheSameLinesWithNoScannerOneOrFour) {
  TempTree tree;
  for (int folder = 0; folder < 6; ++folder) {
    const std::string dir = "t/" + std::string(folder, 'd') + "/";
    for (int i = 0; i < 40; ++i) {
      std::string text = "line one\nline two\n";
      if ((i * 7 + folder) % 13 == 0) text += "the NEEDLE is here\nafter it\n";
      tree.AddFile(dir + "f" + std::to_string(i) + ".txt", text);
    }
  }
  tree.AddFile("t/empty.txt", "");
  tree.AddFifo("t/pipe.txt");
  tree.AddSymlink("t/link.txt", "d/f0.txt");
  const SearchCriteria criteria = Criteria(tree.Path("t/*.txt"), "needle");
  FifoWriter writer(tree.Path("t/pipe.txt"), "data");

  const std::vector<std::string> expected = RunWith(0, criteria);
  ASSERT_EQ(expected.back(), "Found 243 file(s)");
  for (const std::size_t scanners : {1, 4}) {
    SCOPED_TRACE(scanners);
    auto scanner = std::make_shared<RecordingScanner>();
    // The worker waits at its first line until a scanner has answered.
    EXPECT_EQ(RunWith(scanners, criteria, scanner,
                      [&] { ASSERT_TRUE(scanner->WaitForAnswerWithoutMatch()); }),
              expected);
    std::size_t withoutMatch = 0;
    for (const auto& [name, answer] : scanner->Answers()) withoutMatch += !answer.HoldsMatch;
    EXPECT_GT(withoutMatch, 0u);
  }
  EXPECT_TRUE(writer.StillWaits());
}

// What a scanner answers for: regular files it may read without waiting and
// that stood still meanwhile; never a link, nor the excluded file.
TEST(FileMatchScanner, AnswersOnlyForRegularFilesItMayTrust) {
  TempTree tree;
  tree.AddFile("t/hit.txt", "x\nneedle\n");
  tree.AddFile("t/miss.txt", "x\ny\n");
  tree.AddSymlink("t/link.txt", "hit.txt");
  tree.AddFifo("t/pipe.txt");
  const std::string excluded = tree.AddFile("t/self.txt", "x\n");
  struct stat self {};
  ASSERT_EQ(::stat(excluded.c_str(), &self), 0);
  const WalkPlan plan(tree.Path("t/"), "*.txt", false, true,
                      FileIdentity{self.st_dev, self.st_ino});
  UniqueFd folder(::open(tree.Path("t").c_str(), O_RDONLY | O_DIRECTORY));
  TextSearch search("needle");
  const std::function<bool()> goOn = [] { return false; };
  FifoWriter writer(tree.Path("t/pipe.txt"), "data");

  FileMatchScanner scanner(0ns);
  const auto hit = scanner.Scan(plan, search, folder.Get(), "hit.txt", goOn).Answer;
  ASSERT_TRUE(hit);
  EXPECT_TRUE(hit->HoldsMatch);
  const auto miss = scanner.Scan(plan, search, folder.Get(), "miss.txt", goOn).Answer;
  ASSERT_TRUE(miss);
  EXPECT_FALSE(miss->HoldsMatch);
  struct stat now {};
  ASSERT_EQ(::stat(tree.Path("t/miss.txt").c_str(), &now), 0);
  EXPECT_TRUE(miss->StillDescribes(now));
  for (const char* name : {"link.txt", "pipe.txt", "self.txt", "gone.txt"}) {
    EXPECT_FALSE(scanner.Scan(plan, search, folder.Get(), name, goOn).Answer) << name;
  }
  EXPECT_TRUE(writer.StillWaits());

  // A scan abandoned (the worker came to the file) answers nothing.
  EXPECT_FALSE(scanner.Scan(plan, search, folder.Get(), "miss.txt", [] { return true; }).Answer);
  // A file changed within the settling time is left to the worker.
  EXPECT_FALSE(FileMatchScanner(1h).Scan(plan, search, folder.Get(), "miss.txt", goOn).Answer);
}

// A file that is not in the page cache is left to the worker: a scanner
// never makes the disk wait.
TEST(FileMatchScanner, LeavesAFileNotInTheCacheToTheWorker) {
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
  const FileMatchScanner::Result scanned =
      FileMatchScanner(0ns).Scan(plan, search, folder.Get(), "big.txt", [] { return false; });
  // A file system that keeps its files in memory has no disk to wait for.
  struct statfs where {};
  ASSERT_EQ(::statfs(path.c_str(), &where), 0);
  const bool inMemory = where.f_type == TMPFS_MAGIC || where.f_type == RAMFS_MAGIC;
  EXPECT_EQ(scanned.Answer.has_value(), inMemory);
  EXPECT_EQ(scanned.WouldWait, !inMemory);
}

// Nothing waits for a scanner held in a call (a hung file system): the
// worker's run ends, and the scanner lets go once the call returns.
TEST(MatchLookAhead, NothingWaitsForAScannerHeldInACall) {
  TempTree tree;
  tree.AddFile("t/a.txt", "needle\n");
  tree.AddFile("t/b.txt", "needle\n");
  tree.AddFile("t/sub/held.txt", "plain\n");
  auto scanner = std::make_shared<RecordingScanner>();
  scanner->Hold("held.txt");
  std::weak_ptr<RecordingScanner> alive = scanner;
  const std::vector<std::string> seen =
      RunWith(2, Criteria(tree.Path("t/*.txt"), "needle"), scanner,
              [&] { ASSERT_TRUE(scanner->WaitForScanOf("held.txt")); });
  EXPECT_EQ(seen.back(), "Found 3 file(s)");
  scanner->Hold("");
  scanner.reset();
  // The scanners let go of it on their own after the run; only a hang keeps
  // it longer than a minute.
  const auto hang = std::chrono::steady_clock::now() + 60s;
  while (!alive.expired() && std::chrono::steady_clock::now() < hang)
    std::this_thread::sleep_for(2ms);
  EXPECT_TRUE(alive.expired());
}

}  // namespace
}  // namespace quarrix
