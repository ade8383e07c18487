// SPDX-License-Identifier: GPL-3.0-or-later
// quarrix-find on a pseudo-terminal: what a terminal receives must never
// hold a control sequence that came from a file name or a file's line.
#include <gtest/gtest.h>

#include "tests/cli/program_run.h"
#include "tests/support/temp_tree.h"

namespace quarrix::testing {
namespace {

// ESC sequences that clear the screen, retitle the window and set the
// clipboard; a CSI as an 8-bit C1 byte; a carriage return that hides text.
const std::string kHostileName =
    "x\033[2J\033]0;owned\a\033]52;c;ZWNobyBoaQ==\a\x9b"
    "5n\rfake.txt";
const std::string kHostileLine =
    "needle \033[8m hidden \033[0m\x9b"
    "31m";
const std::string kEscapedName =
    "x\\x1b[2J\\x1b]0;owned\\x07\\x1b]52;c;ZWNobyBoaQ==\\x07\\x9b5n\\x0dfake.txt";
const std::string kEscapedLine = "needle \\x1b[8m hidden \\x1b[0m\\x9b31m";

class HostileTree : public ::testing::Test {
 protected:
  void SetUp() override { tree_.AddFile(kHostileName, "before\n" + kHostileLine + "\n"); }
  TempTree tree_;
};

TEST_F(HostileTree, ATerminalGetsNoControlByteFromNamesOrLines) {
  struct Case {
    std::vector<std::string> Args;
    std::string Shows;
  };
  const std::vector<Case> cases = {
      {{"--no-progress", "--color=never", tree_.Path("x*")}, "  File : " + kEscapedName + " "},
      {{"--no-progress", "--color=never", tree_.Path("x*"), "NEEDLE"},
       "\t\t" + kEscapedLine + "\n"},
      {{"--no-progress", "--color=never", "-l", tree_.Path("x*"), "NEEDLE"},
       tree_.Path(kEscapedName) + "\n"},
      {{"--no-progress", "--color=never", "--format=grep", tree_.Path("x*"), "NEEDLE"},
       tree_.Path(kEscapedName) + ":2:" + kEscapedLine + "\n"},
  };
  for (const Case& c : cases) {
    const ProgramOutcome run = RunFindOnTerminal({c.Args});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Out.find_first_of("\033\a\r\x9b"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find(c.Shows), std::string::npos) << run.Out;
  }
}

TEST_F(HostileTree, OnAUtf8TerminalC1ComesEncodedAndIsEscapedSo) {
  tree_.AddFile(
      "y\xc2\x9b"
      "2J.txt",
      "");
  ProgramSetup setup{{"--no-progress", "--color=never", tree_.Path("y*")}};
  setup.Environment = {"LC_ALL=C.UTF-8"};
  const ProgramOutcome run = RunFindOnTerminal(setup);
  EXPECT_NE(run.Out.find("  File : y\\xc2\\x9b2J.txt 0 Bytes\n"), std::string::npos) << run.Out;
}

TEST_F(HostileTree, ColourIsAutomaticOnATerminalUnlessNoColorIsSet) {
  const ProgramOutcome colored = RunFindOnTerminal({{"--no-progress", tree_.Path("x*")}});
  EXPECT_NE(colored.Out.find("\033[1m  File : "), std::string::npos) << colored.Out;

  ProgramSetup setup{{"--no-progress", tree_.Path("x*")}};
  setup.Environment = {"NO_COLOR=1"};
  EXPECT_EQ(RunFindOnTerminal(setup).Out.find('\033'), std::string::npos);
}

// On a terminal the matches inside a line that holds the text are marked as
// grep marks them, in GREP_COLORS' ms (or mt) when it says so; output that
// goes elsewhere keeps the plain line colours.
TEST(MatchMarks, FollowGrepColorsOnATerminalOnly) {
  TempTree tree;
  tree.AddFile("a.txt", "one Needle two needle\n");
  struct Case {
    std::vector<std::string> Environment;
    std::vector<std::string> Args;  // after --no-progress --format=grep
    std::string Line;
  };
  const std::string spec = tree.Path("*.txt");
  const std::string blue = "\033[34m", reset = "\033[0m";
  const std::vector<Case> cases = {
      {{},
       {spec, "needle"},
       blue + "one " + reset + "\033[01;31mNeedle" + reset + blue + " two " + reset +
           "\033[01;31mneedle" + reset},
      {{"GREP_COLORS=sl=1:ms=01;32"},
       {"--case-sensitive", spec, "needle"},
       blue + "one Needle two " + reset + "\033[01;32mneedle" + reset},
      {{"GREP_COLORS=mt=4"},
       {"-E", "-w", spec, "n[e]edle"},
       blue + "one " + reset + "\033[4mNeedle" + reset + blue + " two " + reset + "\033[4mneedle" +
           reset},
      {{"GREP_COLORS=ms="}, {spec, "needle"}, blue + "one Needle two needle" + reset},
      {{"GREP_COLORS=ms=1;31\033]0;x"},
       {"--case-sensitive", spec, "needle"},
       blue + "one Needle two " + reset + "\033[01;31mneedle" + reset},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--no-progress", "--format=grep"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    ProgramSetup setup{args};
    setup.Environment = c.Environment;
    const ProgramOutcome run = RunFindOnTerminal(setup);
    EXPECT_NE(run.Out.find(":1:" + c.Line), std::string::npos)
        << ::testing::PrintToString(c.Environment) << run.Out;
  }
  const ProgramOutcome piped = RunFind({{"--color=always", "--format=grep", spec, "needle"}});
  EXPECT_NE(piped.Out.find(":1:" + blue + "one Needle two needle" + reset), std::string::npos)
      << piped.Out;
}

TEST(ProgressLine, NamesTheFolderUnderWayAndIsClearedAtTheEnd) {
  TempTree tree;
  tree.AddFile("top/a.txt", "a\n");
  tree.AddFile("top/sub\033[2J/b.txt", "b\n");
  const ProgramOutcome run = RunFindOnTerminal({{"--color=never", "-r", tree.Path("top/*.txt")}});
  EXPECT_EQ(run.ExitCode, 0);
  // The first status arrives after a quiet spell, so it is drawn at once.
  EXPECT_NE(run.Out.find("\r\033[KScanning directory " + tree.Path("top/sub\\x1b[2J")),
            std::string::npos)
      << run.Out;
  // Every drawing starts with a clear: no status may follow the last one.
  const std::size_t lastClear = run.Out.rfind("\r\033[K");
  ASSERT_NE(lastClear, std::string::npos);
  EXPECT_EQ(run.Out.find("Scanning", lastClear), std::string::npos) << run.Out;
}

// A pager such as less shares the terminal with standard error: a progress
// line drawn there would scribble over its screen.
TEST(ProgressLine, IsDrawnOnlyWhenStandardOutputFeedsNoOtherProgram) {
  TempTree tree;
  tree.AddFile("top/sub/b.txt", "b\n");
  const std::string outFile = tree.AddFile("out.lst");
  struct Case {
    std::string Name;
    std::vector<std::string> Options;
    bool ToPipe;
    std::string ToFile;
    bool Drawn;
  };
  const std::vector<Case> cases = {
      {"terminal", {}, false, "", true},   {"file", {}, false, outFile, true},
      {"pipe", {}, true, "", false},       {"--no-progress", {"--no-progress"}, false, "", false},
      {"quiet", {"-q"}, false, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ProgramSetup setup{c.Options};
    setup.Args.insert(setup.Args.end(), {"--color=never", "-r", tree.Path("top/*.txt")});
    setup.StdoutToPipe = c.ToPipe;
    setup.StdoutPath = c.ToFile;
    const ProgramOutcome run = RunFindOnTerminal(setup);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Out.find("Scanning directory") != std::string::npos, c.Drawn) << run.Out;
    if (c.ToPipe) {
      EXPECT_NE(run.Piped.find("  File : b.txt 2 Bytes\n"), std::string::npos) << run.Piped;
    }
  }
}

}  // namespace
}  // namespace quarrix::testing
