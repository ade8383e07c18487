// SPDX-License-Identifier: GPL-3.0-or-later
// Ctrl+C, a reader that goes away and a device that fills up, on runs long
// enough to be cut short. The test reads no output until the signal has been
// taken, so the program is held in mid-run by its full pipe or terminal: no
// timing is involved.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

#include "tests/cli/program_run.h"
#include "tests/support/temp_tree.h"

namespace quarrix::testing {
namespace {

constexpr std::string_view kCtrlC = "\003";

std::string MatchingLines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "match " + std::to_string(i) + "\n";
  return text;
}

bool EndsWith(const std::string& text, const std::string& ending) {
  return text.size() >= ending.size() &&
         text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

// A shell that runs the program and then reports the status it saw; its
// trap keeps it alive through the Ctrl+C that the terminal sends it too.
std::vector<std::string> InReportingShell(const std::vector<std::string>& args) {
  std::vector<std::string> command = {
      "bash", "-c", "trap 'echo trapped' INT; \"$0\" \"$@\"; echo \"status=$?\"", FindProgram()};
  command.insert(command.end(), args.begin(), args.end());
  return command;
}

// No progress line is left on the screen: every drawing starts with a clear,
// so after the last clear there is no status text.
void ExpectProgressLineErased(const std::string& screen) {
  const std::size_t lastClear = screen.rfind("\r\033[K");
  ASSERT_NE(lastClear, std::string::npos) << "no progress line was ever drawn";
  EXPECT_EQ(screen.find("Scanning", lastClear), std::string::npos) << screen.substr(lastClear);
}

// Many folders with a few matches each: far more output than a pipe holds.
class ManyFolders : public ::testing::Test {
 protected:
  static constexpr int kFolders = 600;
  void SetUp() override {
    for (int i = 0; i < kFolders; ++i)
      tree_.AddFile("d" + std::to_string(i) + "/f.txt", MatchingLines(40));
  }
  TempTree tree_;
};

// One file whose every line matches, in a subfolder so that a progress line
// names it: a file read to its end would print megabytes.
class OneLargeFile : public ::testing::Test {
 protected:
  void SetUp() override { tree_.AddFile("sub/big.txt", MatchingLines(400000)); }
  TempTree tree_;
};

TEST_F(ManyFolders, OneInterruptStopsTheRunPrintsTheSummaryAndEndsBySigint) {
  RunningProgram program({{"-r", tree_.Path("*.txt"), "MATCH"}});
  ASSERT_FALSE(program.ReadOutput(1).empty());
  program.SendSignal(SIGINT);
  const ProgramOutcome run = program.Finish();

  EXPECT_EQ(run.Signal, SIGINT) << "exit code " << run.ExitCode;
  EXPECT_EQ(run.Err, "");
  const std::vector<std::string> lines = run.OutLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "Process halted by user");
  const int examined = std::stoi(lines.back().substr(std::string("Found ").size()));
  EXPECT_GT(examined, 0);
  EXPECT_LT(examined, kFolders);
  // The stop cuts the file under way short, but never a frame: every frame
  // that begins also ends. Every file holds the text, so only the file under
  // way may have been examined without showing a frame.
  const auto count = [&](const std::string& what) {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& line) { return line.rfind(what, 0) == 0; });
  };
  EXPECT_EQ(count("\t--- BEGIN"), count("\t--- END"));
  EXPECT_LE(count("  File : "), examined);
  EXPECT_GE(count("  File : "), examined - 1);
}

TEST_F(OneLargeFile, ASecondInterruptEndsTheProgramAtOnce) {
  RunningProgram program({{tree_.Path("sub/big.txt"), "match"}});
  ASSERT_FALSE(program.ReadOutput(1).empty());
  program.SendSignal(SIGINT);
  program.SendSignal(SIGINT);
  const ProgramOutcome run = program.Finish();

  EXPECT_EQ(run.Signal, SIGINT);
  EXPECT_EQ(run.Err, "");
  // Not even the file under way is finished: the whole of it would give
  // about nine megabytes. The first interrupt stops inside the file too, so
  // its summary may or may not have been written before the second one
  // came; if it was, it ends the output.
  EXPECT_LT(run.Out.size(), 1'000'000u);
  const std::size_t found = run.Out.find("Found ");
  if (found != std::string::npos) {
    EXPECT_TRUE(EndsWith(run.Out, " file(s)\n")) << run.Out.substr(found);
  }
}

TEST_F(OneLargeFile, AReaderThatGoesAwayEndsTheProgramQuietly) {
  RunningProgram program({{tree_.Path("sub/big.txt"), "match"}});
  ASSERT_FALSE(program.ReadOutput(1).empty());
  program.CloseOutput();
  const ProgramOutcome run = program.Finish();
  EXPECT_EQ(run.Signal, SIGPIPE) << "exit code " << run.ExitCode;
  EXPECT_EQ(run.Err, "");
}

TEST_F(OneLargeFile, ACallerThatIgnoresSigpipeHearsOfAWriteError) {
  ProgramSetup setup{{tree_.Path("sub/big.txt"), "match"}};
  setup.IgnoreSigpipe = true;
  RunningProgram program(setup);
  ASSERT_FALSE(program.ReadOutput(1).empty());
  program.CloseOutput();
  const ProgramOutcome run = program.Finish();
  EXPECT_EQ(run.Signal, 0);
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_EQ(run.Err, "quarrix-find: write error: Broken pipe\n");
}

// Far more than one batch of lines fails to be written, and is named once.
TEST_F(OneLargeFile, AFullDeviceIsOneWriteError) {
  ProgramSetup setup{{tree_.Path("sub/big.txt"), "match"}};
  setup.StdoutPath = "/dev/full";
  const ProgramOutcome run = RunFind(setup);
  EXPECT_EQ(run.Signal, 0);
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_EQ(run.Err, "quarrix-find: write error: No space left on device\n");
}

TEST_F(ManyFolders, CtrlCOnATerminalGivesTheSummaryAndAShellSeesStatus130) {
  const std::vector<std::string> args = {"-r", "--color=never", tree_.Path("*.txt"), "MATCH"};
  TerminalProgram shell(InReportingShell(args), {});
  ASSERT_NE(shell.ReadUntil("match").find("match"), std::string::npos);
  shell.Type(kCtrlC);
  const ProgramOutcome run = shell.Finish();

  EXPECT_NE(run.Out.find("Process halted by user\nFound "), std::string::npos);
  EXPECT_TRUE(EndsWith(run.Out, "trapped\nstatus=130\n")) << run.Out.substr(run.Out.size() - 200);
  ExpectProgressLineErased(run.Out);

  // Without a trap the shell ends with the program, so a script goes no further.
  TerminalProgram script({"bash", "-c", "\"$0\" \"$@\"; echo went on", FindProgram(), "-r",
                          tree_.Path("*.txt"), "MATCH"},
                         {});
  ASSERT_NE(script.ReadUntil("match").find("match"), std::string::npos);
  script.Type(kCtrlC);
  const ProgramOutcome stopped = script.Finish();
  EXPECT_EQ(stopped.Signal, SIGINT);
  EXPECT_EQ(stopped.Out.find("went on"), std::string::npos);
}

TEST_F(OneLargeFile, CtrlCTwiceOnATerminalEndsTheProgramAtOnce) {
  TerminalProgram shell(InReportingShell({"-r", "--color=never", tree_.Path("*.txt"), "match"}),
                        {});
  ASSERT_NE(shell.ReadUntil("match").find("match"), std::string::npos);
  shell.Type(kCtrlC);
  AwaitSignalTaken(shell.Child(), SIGINT);
  shell.Type(kCtrlC);
  const ProgramOutcome run = shell.Finish();

  // The first Ctrl+C stops inside the file, so the summary may or may not
  // have come before the second; held in a write, the program never writes
  // it (ASecondInterruptEndsTheProgramAtOnce).
  EXPECT_TRUE(EndsWith(run.Out, "trapped\nstatus=130\n")) << run.Out.substr(run.Out.size() - 200);
  EXPECT_LT(run.Out.size(), 1'000'000u);
  ExpectProgressLineErased(run.Out);
}

}  // namespace
}  // namespace quarrix::testing
