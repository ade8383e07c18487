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

struct Limit {
  const char* Name;
  std::vector<std::string> Wrapper;  // prlimit's arguments, before "--"
  bool Unprivileged;                 // a process limit binds root not at all
};

const Limit kLimits[] = {
    {"SixteenDescriptors", {"--nofile=16"}, false},
    {"TwelveDescriptors", {"--nofile=12"}, false},
    // No thread at all: the search runs on the main thread, with no watch
    // for Ctrl+C and no helpers.
    {"NoThread", {"--nproc=1"}, true},
    // The worker's thread, and no watch or helper.
    {"OneThread", {"--nproc=2"}, true},
    // Some helpers and not others.
    {"ThreeThreads", {"--nproc=3"}, true},
    {"FewDescriptorsAndNoThread", {"--nofile=16", "--nproc=1"}, true},
};

ProgramSetup LimitedSetup(std::vector<std::string> args, const Limit* limit) {
  ProgramSetup setup(std::move(args));
  if (limit == nullptr) return setup;
  setup.RunAs = limit->Unprivileged ? AsNobody() : std::vector<std::string>{};
  if (!setup.RunAs.empty()) setup.RunAs.push_back("--");
  setup.RunAs.push_back("prlimit");
  setup.RunAs.insert(setup.RunAs.end(), limit->Wrapper.begin(), limit->Wrapper.end());
  setup.RunAs.push_back("--");
  return setup;
}

void PrintTo(const Limit& limit, std::ostream* out) { *out << limit.Name; }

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
    if (limit.Unprivileged) free.RunAs = AsNobody();
    const ProgramOutcome expected = RunFind(free);
    ASSERT_EQ(expected.ExitCode, 0) << expected.Err;
    const ProgramOutcome limited = RunFind(LimitedSetup(args, &limit));
    EXPECT_EQ(limited.Out, expected.Out);
    EXPECT_EQ(limited.Err, expected.Err);
    EXPECT_EQ(limited.ExitCode, expected.ExitCode);
    EXPECT_EQ(limited.Signal, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Limits, UnderALimit, ::testing::ValuesIn(kLimits),
                         [](const ::testing::TestParamInfo<Limit>& info) {
                           return info.param.Name;
                         });

// The descriptors a program started here begins with: standard input,
// output and error, and whatever else this process holds without
// FD_CLOEXEC (a test runner may leave one open).
int InheritedDescriptors() {
  int count = 0;
  for (int fd = 0; fd < 1024; ++fd) {
    const int flags = fcntl(fd, F_GETFD);
    if (flags != -1 && (flags & FD_CLOEXEC) == 0) ++count;
  }
  return std::max(count, 3);
}

// So few descriptors that the pipe which carries Ctrl+C to its watcher
// cannot be made: the listing of one folder still fits (what the program
// inherits, and the folder), and is still made.
TEST(UnderALimit, NoPipeForTheInterruptWatch) {
  TempTree tree;
  tree.AddFile("a.txt", "needle\n");
  tree.AddFile("b.txt", "nothing\n");
  tree.AddDir("sub");
  const ProgramOutcome expected = RunFind(ProgramSetup({tree.Path("*")}));
  ASSERT_EQ(expected.ExitCode, 0) << expected.Err;
  ProgramSetup setup({tree.Path("*")});
  setup.Wrapper = {"prlimit", "--nofile=" + std::to_string(InheritedDescriptors() + 1), "--"};
  const ProgramOutcome limited = RunFind(setup);
  EXPECT_EQ(limited.Out, expected.Out);
  EXPECT_EQ(limited.Err, expected.Err);
  EXPECT_EQ(limited.ExitCode, expected.ExitCode);
  EXPECT_EQ(limited.Signal, 0);
}

}  // namespace
}  // namespace quarrix::testing
