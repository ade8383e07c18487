// Ctrl+C and a reader that goes away, on runs long enough to be cut short.
// The test reads no output until the signal has been taken, so the program
// is held in mid-run by its full pipe: no timing is involved.
#include <gtest/gtest.h>

#include <csignal>

#include "tests/cli/program_run.h"
#include "tests/support/temp_tree.h"

namespace quarrix::testing {
namespace {

std::string MatchingLines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "match " + std::to_string(i) + "\n";
  return text;
}

bool EndsWith(const std::string& text, const std::string& ending) {
  return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

// Many folders with a few matches each: far more output than a pipe holds.
class ManyFolders : public ::testing::Test {
 protected:
  static constexpr int kFolders = 600;
  void SetUp() override {
    for (int i = 0; i < kFolders; ++i) tree_.AddFile("d" + std::to_string(i) + "/f.txt", MatchingLines(40));
  }
  TempTree tree_;
};

// One file whose every line matches: a file read to its end would print
// megabytes.
class OneLargeFile : public ::testing::Test {
 protected:
  void SetUp() override { tree_.AddFile("big.txt", MatchingLines(400000)); }
  TempTree tree_;
};

TEST_F(ManyFolders, OneInterruptStopsTheRunLikeEsc) {
  RunningProgram program({{"-s", tree_.Path("*.txt"), "MATCH"}});
  ASSERT_FALSE(program.ReadOutput(1).empty());
  program.SendSignal(SIGINT);
  const ProgramOutcome run = program.Finish();

  EXPECT_EQ(run.Signal, 0);
  EXPECT_EQ(run.ExitCode, 0);  // it had found something
  EXPECT_EQ(run.Err, "");
  const std::vector<std::string> lines = run.OutLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "Process halted by user");
  const int examined = std::stoi(lines.back().substr(std::string("Found ").size()));
  EXPECT_GT(examined, 0);
  EXPECT_LT(examined, kFolders);
  // A stop never cuts a file short: every frame that begins also ends.
  const auto count = [&](const std::string& what) {
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(what, 0) == 0; });
  };
  EXPECT_EQ(count("\t--- BEGIN"), count("\t--- END"));
  EXPECT_EQ(count("  File : "), examined);
}

TEST_F(OneLargeFile, ASecondInterruptEndsTheRunAtOnceAndTheProgramBySigint) {
  RunningProgram program({{tree_.Path("big.txt"), "match"}});
  ASSERT_FALSE(program.ReadOutput(1).empty());
  program.SendSignal(SIGINT);
  program.SendSignal(SIGINT);
  const ProgramOutcome run = program.Finish();

  EXPECT_EQ(run.Signal, SIGINT);
  EXPECT_EQ(run.Err, "");
  EXPECT_TRUE(EndsWith(run.Out, "\nProcess halted by user\nFound 1 file(s)\n")) << run.Out.substr(run.Out.size() - 200);
  // The whole file would give about nine megabytes.
  EXPECT_LT(run.Out.size(), 1'000'000u);
}

TEST_F(OneLargeFile, AReaderThatGoesAwayEndsTheProgramQuietly) {
  for (const bool callerIgnoresSigpipe : {false, true}) {
    ProgramSetup setup{{tree_.Path("big.txt"), "match"}};
    setup.IgnoreSigpipe = callerIgnoresSigpipe;
    RunningProgram program(setup);
    ASSERT_FALSE(program.ReadOutput(1).empty());
    program.CloseOutput();
    const ProgramOutcome run = program.Finish();
    EXPECT_EQ(run.Signal, SIGPIPE) << "exit code " << run.ExitCode;
    EXPECT_EQ(run.Err, "");
  }
}

}  // namespace
}  // namespace quarrix::testing
