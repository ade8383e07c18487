// SPDX-License-Identifier: GPL-3.0-or-later
// quarrix-find under the limits a process may be given: few descriptors, no
// threads to spare, none at all. A limit may cost time, never a result: each
// search prints, byte for byte, what it prints without the limit, and ends
// with the same status.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/cli/program_run.h"
#include "tests/support/folder_maker.h"
#include "tests/support/temp_tree.h"

namespace quarrix::testing {
namespace {

// Wider and deeper than any stack of folders the limits leave room for: four
// levels of five folders, each with files, and a chain of 3,000 folders
// below them, past any path the system takes.
class LimitTree {
 public:
  LimitTree() {
    // The process-limited runs are an unprivileged user's.
    EXPECT_EQ(chmod(tree_.Root().c_str(), 0755), 0);
    EXPECT_EQ(chmod(tree_.AddDir("t").c_str(), 0755), 0);
    AddBushy(FolderMaker(tree_.Path("t")), 4);
    FolderMaker folder = FolderMaker(tree_.Path("t")).Open("d2").Open("d3");
    for (int level = 0; level <= 3000; ++level) {
      if (level % 500 == 0) folder.File("deep" + std::to_string(level) + ".txt", "x\nneedle\n");
      if (level < 3000) folder = folder.Make("c");
    }
  }

  std::string Path(const std::string& relPath) const { return tree_.Path(relPath); }

 private:
  static void AddBushy(const FolderMaker& folder, int depth) {
    folder.File("a.txt", "needle here\n");
    folder.File("b.txt", "nothing\n");
    folder.File("c.log", "needle too\n");
    if (depth == 0) return;
    for (int i = 0; i < 5; ++i) AddBushy(folder.Make("d" + std::to_string(i)), depth - 1);
  }

  // In memory where there is room: a disk file system may take seconds to
  // remove 3,000 folders.
  TempTree tree_{access("/dev/shm", W_OK) == 0 ? "/dev/shm" : ""};
};

// The descriptors a program started here begins with: standard input,
// output and error, and whatever else this process holds without
// FD_CLOEXEC (a test runner may pass some down).
int InheritedDescriptors() {
  int count = 0;
  for (int fd = 0; fd < 1024; ++fd) {
    const int flags = fcntl(fd, F_GETFD);
    if (flags != -1 && (flags & FD_CLOEXEC) == 0) ++count;
  }
  return std::max(count, 3);
}

struct Limit {
  const char* Name;
  // Descriptors the program may open besides those it inherits (the
  // standard three, in a terminal); 0: no limit.
  int Descriptors;
  // Processes and threads of its user; 0: no limit. Such a limit binds
  // root not at all, so these runs are an unprivileged user's.
  int Processes;
};

const Limit kLimits[] = {
    {"SixteenDescriptors", 13, 0},
    {"TwelveDescriptors", 9, 0},
    // No thread at all: the search runs on the main thread, with no watch
    // for Ctrl+C and no helpers.
    {"NoThread", 0, 1},
    // The worker's thread, and no watch or helper.
    {"OneThread", 0, 2},
    // Some helpers and not others.
    {"ThreeThreads", 0, 3},
    {"FewDescriptorsAndNoThread", 13, 1},
};

ProgramSetup LimitedSetup(std::vector<std::string> args, const Limit* limit) {
  ProgramSetup setup(std::move(args));
  if (limit == nullptr) return setup;
#if defined(__SANITIZE_ADDRESS__)
  // LeakSanitizer's check at the end needs a thread and descriptors of its
  // own, which is what the limit denies; every other test checks for leaks.
  setup.Environment.push_back("ASAN_OPTIONS=detect_leaks=0");
#endif
  if (limit->Processes > 0) {
    setup.RunAs = AsNobody();
    setup.RunAs.push_back("--");
  }
  setup.RunAs.push_back("prlimit");
  if (limit->Descriptors > 0) {
    setup.RunAs.push_back("--nofile=" +
                          std::to_string(InheritedDescriptors() + limit->Descriptors));
  }
  if (limit->Processes > 0) setup.RunAs.push_back("--nproc=" + std::to_string(limit->Processes));
  setup.RunAs.push_back("--");
  return setup;
}

void PrintTo(const Limit& limit, std::ostream* out) { *out << limit.Name; }

// The first line where two outputs part, for a failure that does not print
// thousands of lines.
std::string FirstDifference(const std::string& got, const std::string& wanted) {
  std::size_t line = 1, at = 0;
  while (at < got.size() && at < wanted.size() && got[at] == wanted[at]) {
    if (got[at++] == '\n') ++line;
  }
  if (at == got.size() && at == wanted.size()) return {};
  const auto lineOf = [&](const std::string& text) {
    const std::size_t begin = text.rfind('\n', at == 0 ? 0 : at - 1);
    const std::size_t from = begin == std::string::npos || at == 0 ? 0 : begin + 1;
    return text.substr(from, text.find('\n', from) - from);
  };
  return "line " + std::to_string(line) + ": got \"" + lineOf(got) + "\", wanted \"" +
         lineOf(wanted) + "\"";
}

void ExpectSameRun(const ProgramOutcome& limited, const ProgramOutcome& expected) {
  EXPECT_EQ(FirstDifference(limited.Out, expected.Out), "");
  EXPECT_EQ(limited.Err, expected.Err);
  EXPECT_EQ(limited.ExitCode, expected.ExitCode);
  EXPECT_EQ(limited.Signal, 0);
}

class UnderALimit : public ::testing::TestWithParam<Limit> {};

TEST_P(UnderALimit, EverySearchPrintsWhatItPrintsWithoutIt) {
  const LimitTree tree;
  const Limit& limit = GetParam();
  const std::vector<std::vector<std::string>> searches = {
      {"-r", tree.Path("t/*")},
      {"-r", tree.Path("t/*.txt"), "needle"},
      {"-r", "-j4", tree.Path("t/*"), "needle"},
      {"-r", "-l", tree.Path("t/*"), "needle"},
      {"-r", "--format=grep", tree.Path("t/*.log"), "needle"},
      {tree.Path("t/*")},
      {tree.Path("t/*"), "needle"},
  };
  for (const std::vector<std::string>& args : searches) {
    std::string shown;
    for (const std::string& arg : args) shown += arg + " ";
    SCOPED_TRACE(shown);
    // Measured as the same user, whose permissions are the same.
    ProgramSetup free = LimitedSetup(args, nullptr);
    if (limit.Processes > 0) free.RunAs = AsNobody();
    const ProgramOutcome expected = RunFind(free);
    ASSERT_EQ(expected.ExitCode, 0) << expected.Err;
    ExpectSameRun(RunFind(LimitedSetup(args, &limit)), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Limits, UnderALimit, ::testing::ValuesIn(kLimits),
                         [](const ::testing::TestParamInfo<Limit>& info) {
                           return info.param.Name;
                         });

// So few descriptors that the pipe which carries Ctrl+C to its watcher
// cannot be made: the listing of one folder still fits (what the program
// inherits, and the folder), and is still made.
TEST(UnderALimit, NoPipeForTheInterruptWatch) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizers' build checks the type of each new thread's state, and
  // that check reads memory through a pipe of its own.
  GTEST_SKIP() << "UndefinedBehaviorSanitizer needs a pipe where this leaves none";
#endif
  TempTree tree;
  tree.AddFile("a.txt", "needle\n");
  tree.AddFile("b.txt", "nothing\n");
  tree.AddDir("sub");
  const ProgramOutcome expected = RunFind(ProgramSetup({tree.Path("*")}));
  ASSERT_EQ(expected.ExitCode, 0) << expected.Err;
  ProgramSetup setup({tree.Path("*")});
  setup.Wrapper = {"prlimit", "--nofile=" + std::to_string(InheritedDescriptors() + 1), "--"};
  ExpectSameRun(RunFind(setup), expected);
}

}  // namespace
}  // namespace quarrix::testing
