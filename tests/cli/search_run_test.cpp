// SPDX-License-Identifier: GPL-3.0-or-later
// quarrix-find run as a process on small real trees: what it prints, in both
// modes, with dates and colours, and the exit status of each outcome.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "tests/cli/program_run.h"
#include "tests/support/calendar.h"
#include "tests/support/temp_tree.h"

namespace quarrix::testing {
namespace {

constexpr const char* kUsageLine = "Usage: quarrix-find [OPTION]... FILESPEC [TEXT]\n";

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

std::time_t Utc(int year, int month, int day, int hour, int minute, int second) {
  std::tm fields = quarrix::testing::CalendarTime(year, month, day, hour, minute, second);
  return timegm(&fields);
}

// notes.txt holds "Hello" on line 7 of 20; the hidden folder is never entered.
class SmallTree : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string notes;
    for (int line = 1; line <= 20; ++line) {
      notes += line == 7 ? "a HELLO world\n" : "line " + std::to_string(line) + "\n";
    }
    tree_.AddFile("notes.txt", notes);
    notesLine_ = "  File : notes.txt " + std::to_string(notes.size()) + " Bytes";
    tree_.AddFile("readme.TXT", "nothing here\n");
    tree_.AddFile("data.bin", "hello binary\n");
    tree_.AddFile("sub/deep.txt", "hello from below\n");
    tree_.AddFile(".hidden/secret.txt", "hello hidden\n");
  }

  std::string Spec(const std::string& mask) const { return tree_.Path(mask); }

  TempTree tree_;
  std::string notesLine_;
};

TEST_F(SmallTree, ListsEachFolderUnderItsHeaderThenTheCount) {
  const ProgramOutcome run = RunFind({{"-r", Spec("*.txt")}});
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Err, "");
  std::vector<std::string> lines = run.OutLines();
  ASSERT_EQ(lines.size(), 6u) << run.Out;
  EXPECT_EQ(lines[0], "<Directory> " + tree_.Path());
  std::sort(lines.begin() + 1, lines.begin() + 3);  // the file system's order
  EXPECT_EQ(lines[1], notesLine_);
  EXPECT_EQ(lines[2], "  File : readme.TXT 13 Bytes");
  EXPECT_EQ(lines[3], "<Directory> " + tree_.Path("sub/"));
  EXPECT_EQ(lines[4], "  File : deep.txt 17 Bytes");
  EXPECT_EQ(lines[5], "Found 3 file(s)");
}

TEST_F(SmallTree, ShowsEachMatchInItsFrameOfFourLinesEachSide) {
  const ProgramOutcome run = RunFind({{Spec("*.txt"), "hello"}});
  EXPECT_EQ(run.ExitCode, 0);
  const std::string frame = Lines({
      notesLine_,
      "\t--- BEGIN Line 7",
      "\t\tline 3",
      "\t\tline 4",
      "\t\tline 5",
      "\t\tline 6",
      "\t\ta HELLO world",
      "\t\tline 8",
      "\t\tline 9",
      "\t\tline 10",
      "\t\tline 11",
      "\t--- END",
  });
  // Two files examined, one with a match; no folder headers in a text search.
  EXPECT_EQ(run.Out, frame + "Found 2 file(s)\n");
}

TEST_F(SmallTree, TakesTheSearchTextAsGivenBlanksIncluded) {
  const ProgramOutcome withBlanks = RunFind({{Spec("*.txt"), "hello  world"}});
  EXPECT_EQ(withBlanks.Out, "Found 2 file(s)\n");
  const ProgramOutcome exact = RunFind({{Spec("*.txt"), "o w"}});
  EXPECT_NE(exact.Out.find("\t--- BEGIN Line 7\n"), std::string::npos) << exact.Out;
  // A text that starts with a dash follows "--".
  tree_.AddFile("dash.txt", "x\n--verbose\n");
  const ProgramOutcome dash = RunFind({{Spec("dash.txt"), "--", "--VERBOSE"}});
  EXPECT_NE(dash.Out.find("\t--- BEGIN Line 2\n"), std::string::npos) << dash.Out;
}

TEST_F(SmallTree, ABareMaskSearchesTheCurrentFolderOnly) {
  const ProgramOutcome run = RunFind({{"-r", "*.txt"}, tree_.Root()});
  std::vector<std::string> lines = run.OutLines();
  ASSERT_EQ(lines.size(), 4u) << run.Out;
  EXPECT_EQ(lines[0], "<Directory> Current");
  EXPECT_EQ(lines[3], "Found 2 file(s)");
}

TEST_F(SmallTree, ExitStatusSaysWhetherAnythingWasFound) {
  struct Case {
    std::vector<std::string> Args;
    int Status;
    std::string Out;
    std::string Err;
  };
  const std::vector<Case> cases = {
      {{Spec("*.txt")}, 0, "", ""},
      {{Spec("*.txt"), "world"}, 0, "", ""},
      {{Spec("*.none")}, 1, "Found 0 file(s)\n", ""},
      // Files were examined but none holds the text: nothing found.
      {{Spec("*.txt"), "absent"}, 1, "Found 2 file(s)\n", ""},
      // A start folder that is not there is an error, as in grep.
      {{Spec("missing/*.txt")},
       2,
       "Found 0 file(s)\n",
       "quarrix-find: " + tree_.Path("missing") + ": No such file or directory\n"},
      {{Spec("missing/*.txt"), "x"},
       2,
       "Found 0 file(s)\n",
       "quarrix-find: " + tree_.Path("missing") + ": No such file or directory\n"},
      {{"--no-messages", Spec("missing/*.txt")}, 2, "Found 0 file(s)\n", ""},
      // Quiet: nothing printed, the status alone.
      {{"-q", Spec("*.txt"), "world"}, 0, "", ""},
      {{"-q", Spec("*.txt"), "absent"}, 1, "", ""},
      {{"-q", Spec("missing/*.txt")},
       2,
       "",
       "quarrix-find: " + tree_.Path("missing") + ": No such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.Args));
    const ProgramOutcome run = RunFind({c.Args});
    EXPECT_EQ(run.ExitCode, c.Status);
    EXPECT_EQ(run.Err, c.Err);
    if (!c.Out.empty() || c.Args.front() == "-q") {
      EXPECT_EQ(run.Out, c.Out);
    }
  }
}

std::vector<std::string> SortedLines(const std::string& text, char end = '\n') {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line, end);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The forms for scripts, editors and xargs: paths as the folder was given.
TEST_F(SmallTree, PathFormsNameEachFileAsTheFolderWasGiven) {
  struct Case {
    std::vector<std::string> Args;
    std::string WorkingDir;
    std::vector<std::string> Lines;  // sorted, as the file system's order varies
    char End;
  };
  const std::string root = tree_.Root();
  const std::vector<Case> cases = {
      {{"-l", "-r", Spec("*.txt"), "hello"},
       "",
       {root + "/notes.txt", root + "/sub/deep.txt"},
       '\n'},
      {{"-rl", "./*.txt", "hello"}, root, {"./notes.txt", "./sub/deep.txt"}, '\n'},
      {{"-l", "*.txt", "hello"}, root, {"notes.txt"}, '\n'},
      {{"-rl0", "sub/*", "HELLO"}, root, {"sub/deep.txt"}, '\0'},
      // A listing: every listed entry, the folders that match the mask too
      // (a hidden one is listed, but not entered).
      {{"-r", "--format=grep", "./*"},
       root,
       {"./.hidden", "./data.bin", "./notes.txt", "./readme.TXT", "./sub", "./sub/deep.txt"},
       '\n'},
      {{"-r0", "./*.txt"}, root, {"./notes.txt", "./readme.TXT", "./sub/deep.txt"}, '\0'},
      {{"-l", "./*.txt"}, root, {"./notes.txt", "./readme.TXT"}, '\n'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.Args));
    const ProgramOutcome run = RunFind({c.Args, c.WorkingDir});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(SortedLines(run.Out, c.End), c.Lines);
    ASSERT_FALSE(run.Out.empty());
    EXPECT_EQ(run.Out.back(), c.End);
  }
}

TEST_F(SmallTree, GrepFormShowsEachFrameLineWithPathAndNumber) {
  tree_.AddFile("two.txt", "hello\nb\nc\nd\ne\nf\ng\nhello too\ni\n");
  const ProgramOutcome run = RunFind({{"--format=grep", "two.txt", "HELLO"}, tree_.Root()});
  EXPECT_EQ(run.ExitCode, 0);
  // The second frame's lines before its match are the four read last: the
  // first frame's match among them, now as context.
  EXPECT_EQ(run.Out, Lines({"two.txt:1:hello", "two.txt-2-b", "two.txt-3-c", "two.txt-4-d",
                            "two.txt-5-e", "--", "two.txt-1-hello", "two.txt-6-f", "two.txt-7-g",
                            "two.txt:8:hello too", "two.txt-9-i"}));
  // -0 puts a NUL where the path ends.
  const ProgramOutcome nul = RunFind({{"-0", "--format=grep", "two.txt", "HELLO"}, tree_.Root()});
  const std::string start(
      "two.txt\0"
      "1:hello\ntwo.txt\0"
      "2-b\n",
      28);
  EXPECT_EQ(nul.Out.substr(0, start.size()), start);
  // A line is given as the file has it, its own tabs kept, whatever the name.
  tree_.AddFile("tab\t.txt", "\t\thello indented\n\tnext\n");
  const ProgramOutcome tabs = RunFind({{"--format=grep", "tab*", "HELLO"}, tree_.Root()});
  EXPECT_EQ(tabs.Out, Lines({"tab\t.txt:1:\t\thello indented", "tab\t.txt-2-\tnext"}));
}

// The lines a frame shows around its match, in both forms, and the numbers
// after a line longer than 599 characters: the window's frames count its
// pieces, grep's lines the file's lines.
TEST_F(SmallTree, ContextAndLineNumbersAfterALongLineInBothForms) {
  const std::string a599(599, 'a'), a102(102, 'a');
  // Pieces: 1 x, 2 to 4 the long line, 5 before, 6 hello; lines 1 to 4.
  const std::string longFile =
      "x\n" + std::string(1300, 'a') + "\nbefore\nhello\nafter 1\nafter 2\n";
  tree_.AddFile("long.txt", longFile);
  tree_.AddFile("m.txt", "hello\nhello\nx\nhello\n");
  const std::string fileLine = "  File : long.txt " + std::to_string(longFile.size()) + " Bytes";
  struct Case {
    std::vector<std::string> Args;
    std::string Out;
  };
  const std::vector<Case> cases = {
      {{"--format=grep", "long.txt", "hello"},
       Lines({"long.txt-2-" + a599, "long.txt-2-" + a599, "long.txt-2-" + a102, "long.txt-3-before",
              "long.txt:4:hello", "long.txt-5-after 1", "long.txt-6-after 2"})},
      {{"long.txt", "hello"},
       Lines({fileLine, "\t--- BEGIN Line 6", "\t\t" + a599, "\t\t" + a599, "\t\t" + a102,
              "\t\tbefore", "\t\thello", "\t\tafter 1", "\t\tafter 2", "\t--- END",
              "Found 1 file(s)"})},
      {{"-B2", "-A1", "long.txt", "hello"},
       Lines({fileLine, "\t--- BEGIN Line 6", "\t\t" + a102, "\t\tbefore", "\t\thello",
              "\t\tafter 1", "\t--- END", "Found 1 file(s)"})},
      {{"--format=grep", "-C0", "long.txt", "hello"}, Lines({"long.txt:4:hello"})},
      {{"--format=grep", "-B", "1", "--after-context=0", "long.txt", "hello"},
       Lines({"long.txt-3-before", "long.txt:4:hello"})},
      {{"--format=grep", "-C1", "-B5", "long.txt", "hello"},
       Lines({"long.txt-1-x", "long.txt-2-" + a599, "long.txt-2-" + a599, "long.txt-2-" + a102,
              "long.txt-3-before", "long.txt:4:hello", "long.txt-5-after 1"})},
      // No context: each line that holds the text opens a frame, even side by side.
      {{"--format=grep", "-C0", "m.txt", "hello"},
       Lines({"m.txt:1:hello", "--", "m.txt:2:hello", "--", "m.txt:4:hello"})},
      {{"-C0", "m.txt", "hello"},
       Lines({"  File : m.txt 20 Bytes", "\t--- BEGIN Line 1", "\t\thello", "\t--- END",
              "\t--- BEGIN Line 2", "\t\thello", "\t--- END", "\t--- BEGIN Line 4", "\t\thello",
              "\t--- END", "Found 1 file(s)"})},
      // A match among the lines after a frame's opens no frame of its own.
      {{"--format=grep", "-A1", "-B0", "m.txt", "hello"},
       Lines({"m.txt:1:hello", "m.txt:2:hello", "--", "m.txt:4:hello"})},
      {{"--format=grep", "-A0", "-B3", "m.txt", "hello"},
       Lines({"m.txt:1:hello", "--", "m.txt-1-hello", "m.txt:2:hello", "--", "m.txt-1-hello",
              "m.txt-2-hello", "m.txt-3-x", "m.txt:4:hello"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.Args));
    for (const char* threads : {"-j1", "-j4"}) {
      std::vector<std::string> args = c.Args;
      args.insert(args.begin(), threads);
      const ProgramOutcome run = RunFind({args, tree_.Root()});
      EXPECT_EQ(run.ExitCode, 0) << run.Err;
      EXPECT_EQ(run.Out, c.Out) << threads;
    }
  }
}

TEST_F(SmallTree, FindsTextInUtf16AndUtf32FilesAndShowsItAsUtf8) {
  // "un ÉTÉ\nhello\n" as a Windows program writes it, in each byte order.
  const std::u16string text = u"un \u00C9T\u00C9\r\nhello\r\n";
  std::string little("\xFF\xFE", 2), big("\xFE\xFF", 2), little32("\xFF\xFE\0\0", 4),
      big32("\0\0\xFE\xFF", 4);
  for (const char16_t c : text) {
    little += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    big += {static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
    little32 += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8), '\0', '\0'};
    big32 += {'\0', '\0', static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
  }
  tree_.AddFile("wide/le.txt", little);
  tree_.AddFile("wide/be.txt", big);
  tree_.AddFile("wide/le32.txt", little32);
  tree_.AddFile("wide/be32.txt", big32);
  for (const char* name : {"le.txt", "be.txt", "le32.txt", "be32.txt"}) {
    for (const std::string threads : {"-j1", "-j4"}) {
      const ProgramOutcome run =
          RunFind({{threads, "--format=grep", name, "HELLO"}, tree_.Path("wide")});
      EXPECT_EQ(run.ExitCode, 0) << name;
      EXPECT_EQ(run.Out, Lines({name + std::string("-1-un \xC3\x89T\xC3\x89"),
                                name + std::string(":2:hello")}))
          << name << " " << threads;
    }
  }
}

TEST_F(SmallTree, LettersFoldBeyondAsciiAndStrayBytesAreNoLetters) {
  tree_.AddFile("t/fr.txt", "un \xC3\x89T\xC3\x89 chaud\n");
  tree_.AddFile("t/one.txt", "a\n");
  tree_.AddFile("t/ctrlz.txt", "a\n\x1A");
  tree_.AddFile("t/latin1.txt", "needle\xE9\ncaf\xE9\n");
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string out;
  };
  const Case cases[] = {
      {{"--format=grep", "fr.txt", "\xC3\xA9t\xC3\xA9"},
       0,
       "fr.txt:1:un \xC3\x89T\xC3\x89 chaud\n"},
      {{"--format=grep", "fr.txt", "--case-sensitive", "\xC3\xA9t\xC3\xA9"}, 1, ""},
      {{"-l", "latin1.txt", "CAF\xE9"}, 0, "latin1.txt\n"},
      {{"-l", "latin1.txt", "CAF\xC3\xA9"}, 1, ""},
      // After the last line feed, or before a Ctrl-Z, there is no line.
      {{"-l", "-E", "*.txt", "^$"}, 1, ""},
      {{"-q", "-E", "one.txt", "^\\s*$"}, 1, ""},
      {{"-l", "-E", "-w", "ctrlz.txt", "x*"}, 1, ""},
      // A byte that is not UTF-8 separates words and is a character for '.'.
      {{"--format=grep", "-E", "-w", "latin1.txt", "needle"},
       0,
       "latin1.txt:1:needle\xE9\nlatin1.txt-2-caf\xE9\n"},
      {{"--format=grep", "-E", "latin1.txt", "caf."},
       0,
       "latin1.txt-1-needle\xE9\nlatin1.txt:2:caf\xE9\n"},
      {{"-l", "-E", "latin1.txt", "caf\\w"}, 1, ""},
  };
  for (const Case& c : cases) {
    const ProgramOutcome run = RunFind({c.args, tree_.Path("t")});
    std::string shown;
    for (const std::string& arg : c.args) shown += arg + " ";
    EXPECT_EQ(run.ExitCode, c.exitCode) << shown;
    EXPECT_EQ(run.Out, c.out) << shown;
  }
}

TEST_F(SmallTree, HintsAtAShellExpandedMaskOrSwappedOperandsAndSearchesAsGiven) {
  tree_.AddFile("a.txt", "x\n");
  tree_.AddFile("b.txt", "a b.txt line\n");
  struct Case {
    std::vector<std::string> Args;
    std::string Err;
  };
  const std::vector<Case> cases = {
      {{"a.txt", "b.txt"},
       "quarrix-find: hint: FILESPEC and TEXT both name files, as when the shell expands an "
       "unquoted mask; quote the mask: '*.txt'\n"},
      {{"hello", "*.txt"},
       "quarrix-find: hint: TEXT has a wildcard and FILESPEC none; the mask comes first: "
       "quarrix-find '*.txt' 'hello'\n"},
      {{"--no-messages", "hello", "*.txt"}, ""},
      {{"*.txt", "hello"}, ""},
      {{"a.txt", "hello"}, ""},
      {{"a.txt"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.Args));
    const ProgramOutcome run = RunFind({c.Args, tree_.Root()});
    EXPECT_EQ(run.Err, c.Err);
  }
  // As given: a.txt searched for "b.txt".
  EXPECT_EQ(RunFind({{"b.txt", "a.txt"}, tree_.Root()}).OutLines().back(), "Found 1 file(s)");
}

// grep's and rg's habit of naming the folder to search, and a date range in
// a text search, run as given and are explained on standard error.
TEST_F(SmallTree, NotesAFolderOperandThatFindsNothingAndDatesInATextSearch) {
  tree_.AddFile("src/a.txt", "TODO\n");
  tree_.AddFile("my dir/b.txt", "TODO\n");
  const std::string dates =
      "quarrix-find: note: --from and --to apply to listings only; a text search reads files of "
      "every date\n";
  const auto folder = [](const std::string& spec, const std::string& inside) {
    return "quarrix-find: note: '" + spec + "' is a folder; to search inside it give '" + inside +
           "'\n";
  };
  struct Case {
    std::vector<std::string> Args;
    int Status;
    std::string Err;
  };
  const std::vector<Case> cases = {
      {{"-r", "src", "TODO"}, 1, folder("src", "src/*")},
      {{"src/", "TODO"}, 1, folder("src/", "src/*")},
      {{"my dir"}, 0, ""},  // the listing shows the folder itself
      {{"-r", "my dir", "TODO"}, 1, folder("my dir", "my dir/*")},
      {{"--no-messages", "-r", "src", "TODO"}, 1, ""},
      {{"-s", "-r", "src", "TODO"}, 1, ""},
      {{"-r", "src/*", "TODO"}, 0, ""},
      {{"-r", "nothing", "TODO"}, 1, ""},
      // grep's order: the text first, then where.
      {{"-r", "TODO", "src"},
       1,
       "quarrix-find: note: FILESPEC 'TODO' matches nothing and TEXT 'src' is a folder; did "
       "you mean 'src/*' 'TODO'?\n"},
      {{"-rs", "TODO", "src"}, 1, ""},
      {{"TODO", "nothing"}, 1, ""},
      {{"-r", "*.txt", "src"}, 1, ""},  // FILESPEC matched files, which lack "src"
      {{"-r", "--from", "2000-01-01", "src/*", "TODO"}, 0, dates},
      {{"-r", "--to", "2000-01-01", "src/*", "TODO"}, 0, dates},
      {{"-r", "--from", "2000-01-01", "src/*"}, 0, ""},
      {{"--no-messages", "-r", "--from", "2000-01-01", "src/*", "TODO"}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.Args));
    const ProgramOutcome run = RunFind({c.Args, tree_.Root()});
    EXPECT_EQ(run.ExitCode, c.Status);
    EXPECT_EQ(run.Err, c.Err);
  }
}

// Runs as "nobody", since root reads everything: a folder and a file that
// cannot be opened are named on standard error, the rest of the output is as
// ever, and the status says something went wrong.
class LockedTree : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.AddFile("pub/a.txt", "hello\n");
    tree_.AddFile("pub/secret.txt", "hello\n");
    tree_.AddFile("pub/locked/b.txt", "hello\n");
    for (const std::string folder : {"", "pub", "pub/locked"}) {
      ASSERT_EQ(chmod(tree_.Path(folder).c_str(), 0755), 0);
    }
    tree_.MakeUnreadable("pub/secret.txt");
    tree_.MakeUnreadable("pub/locked");
  }

  ProgramOutcome RunAsNobody(std::vector<std::string> args) {
    ProgramSetup setup{std::move(args)};
    setup.RunAs = AsNobody();
    return RunFind(setup);
  }

  TempTree tree_;
};

TEST_F(LockedTree, NamesWhatCannotBeOpenedAndExitsWithTwo) {
  const std::string lockedFolder =
      "quarrix-find: " + tree_.Path("pub/locked") + ": Permission denied\n";
  const std::string lockedFile =
      "quarrix-find: " + tree_.Path("pub/secret.txt") + ": Permission denied\n";
  struct Case {
    std::vector<std::string> Args;
    int Status;
    std::string Err;
    std::string LastLine;
  };
  const std::vector<Case> cases = {
      // A listing opens folders only.
      {{"-r", tree_.Path("pub/*.txt")}, 2, lockedFolder, "Found 2 file(s)"},
      {{"-r", tree_.Path("pub/*.txt"), "hello"}, 2, lockedFile + lockedFolder, "Found 2 file(s)"},
      {{"-r", "--no-messages", tree_.Path("pub/*.txt"), "hello"}, 2, "", "Found 2 file(s)"},
      {{"-rl", tree_.Path("pub/*.txt"), "hello"},
       2,
       lockedFile + lockedFolder,
       tree_.Path("pub/a.txt")},
      // As in grep, a quiet run that finds something succeeds all the same.
      {{"-rq", tree_.Path("pub/*.txt"), "hello"}, 0, "", ""},
      {{"-rq", tree_.Path("pub/*.txt"), "absent"}, 2, lockedFile + lockedFolder, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.Args));
    const ProgramOutcome run = RunAsNobody(c.Args);
    EXPECT_EQ(run.ExitCode, c.Status);
    if (c.Status == 0) continue;  // the quiet run stops at its first result
    EXPECT_EQ(run.Err, c.Err);
    EXPECT_EQ(run.OutLines().empty() ? "" : run.OutLines().back(), c.LastLine) << run.Out;
  }
}

TEST_F(SmallTree, AWrongCommandLineGivesAMessageAndTheUsage) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--bogus", Spec("*.txt")},
      {Spec("*.txt"), "a", "b"},
      {"--from", "2021-02-30", Spec("*.txt")},
      {"--to", "05/03/2021", Spec("*.txt")},
      {Spec("*.txt"), "--from"},
      {"-j0", Spec("*.txt"), "hello"},
      {"--threads=99999", Spec("*.txt"), "hello"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const ProgramOutcome run = RunFind({args});
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err.rfind("quarrix-find: ", 0), 0u) << run.Err;
    EXPECT_NE(run.Err.find("\n" + std::string(kUsageLine)), std::string::npos) << run.Err;
  }
}

TEST(HelpAndVersion, GoToStandardOutput) {
  const ProgramOutcome version = RunFind({{"--version"}});
  EXPECT_EQ(version.ExitCode, 0);
  EXPECT_EQ(version.Out, "quarrix-find " QUARRIX_EXPECTED_VERSION "\n");
  EXPECT_EQ(RunFind({{"-V"}}).Out, version.Out);
  const ProgramOutcome help = RunFind({{"--help"}});
  EXPECT_EQ(help.ExitCode, 0);
  EXPECT_EQ(help.Out.rfind(kUsageLine, 0), 0u);
}

TEST_F(SmallTree, AnOutputThatCannotBeWrittenIsAnError) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-r", Spec("*.txt"), "hello"}, {"--help"}, {"--version"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    ProgramSetup setup{args};
    setup.StdoutPath = "/dev/full";
    const ProgramOutcome run = RunFind(setup);
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_EQ(run.Err, "quarrix-find: write error: No space left on device\n");
  }
}

// What grep's letters and names do here as they do in grep, and what the
// names this program's letters had before still do.
TEST_F(SmallTree, GrepsLettersAndNamesMeanWhatTheyMeanInGrep) {
  tree_.AddFile("src/a.c", "hello c\n");
  tree_.AddFile("src/a.h", "hello h\n");
  tree_.AddFile("src/test_a.c", "hello test\n");
  struct Case {
    std::vector<std::string> Args;
    std::string Out;
    std::string Err = {};
  };
  const std::vector<Case> cases = {
      {{"--format=grep", "--exclude=*.h", "src/*", "hello"},
       "src/a.c:1:hello c\n--\nsrc/test_a.c:1:hello test\n"},
      {{"--format=grep", "--include=*.h", "--include=test_*", "src/*", "hello"},
       "src/a.h:1:hello h\n--\nsrc/test_a.c:1:hello test\n"},
      {{"--format=grep", "--include=*.c", "--exclude=test_*", "src/*", "hello"},
       "src/a.c:1:hello c\n"},
      {{"-l", "--exclude-dir=su*", "-r", "./*.txt", "hello"}, "./notes.txt\n"},
      {{"--format=grep", "-h", "src/*.h", "hello"}, "1:hello h\n"},
      {{"--format=grep", "--no-filename", "notes.txt", "HELLO"},
       "3-line 3\n4-line 4\n5-line 5\n6-line 6\n7:a HELLO world\n8-line 8\n9-line 9\n10-line "
       "10\n11-line 11\n"},
      {{"-l", "-h", "src/*.h", "hello"}, "src/a.h\n"},  // as grep -lh: paths all the same
      {{"-s", "missing/*", "hello"}, "Found 0 file(s)\n"},
      {{"missing/*", "hello"},
       "Found 0 file(s)\n",
       "quarrix-find: missing: No such file or directory\n"},
      {{"--subd", "-l", "./sub/*", "hello"}, "./sub/deep.txt\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.Args));
    const ProgramOutcome run = RunFind({c.Args, tree_.Root()});
    EXPECT_EQ(run.Out, c.Out);
    EXPECT_EQ(run.Err, c.Err);
  }
}

// FILESPEC - is standard input, one file named as grep names it.
TEST_F(SmallTree, ADashSearchesStandardInput) {
  const auto piped = [&](const std::string& input, std::vector<std::string> args) {
    ProgramSetup setup{std::move(args), tree_.Root()};
    setup.Wrapper = {"sh", "-c", "printf '" + input + "' | \"$0\" \"$@\""};
    return RunFind(setup);
  };
  const ProgramOutcome grep = piped("one\\nhello two\\n", {"--format=grep", "-", "HELLO"});
  EXPECT_EQ(grep.ExitCode, 0);
  EXPECT_EQ(grep.Out, "(standard input)-1-one\n(standard input):2:hello two\n");
  const ProgramOutcome window = piped("hello\\n", {"-", "hello"});
  EXPECT_EQ(window.Out,
            "  File : (standard input) 0 Bytes\n\t--- BEGIN Line 1\n\t\thello\n\t--- END\n"
            "Found 1 file(s)\n");
  EXPECT_EQ(piped("nothing\\n", {"-l", "-", "hello"}).ExitCode, 1);
  EXPECT_EQ(piped("hello\\n", {"-l", "-", "hello"}).Out, "(standard input)\n");
  // A file given as standard input has a size; ./- is a file named -.
  tree_.AddFile("-", "hello dash\n");
  ProgramSetup redirected{{"-", "dash"}, tree_.Root()};
  redirected.Wrapper = {"sh", "-c", "\"$0\" \"$@\" < ./-"};
  EXPECT_EQ(RunFind(redirected).OutLines().front(), "  File : (standard input) 11 Bytes");
  EXPECT_EQ(RunFind({{"--format=grep", "./-", "dash"}, tree_.Root()}).Out, "./-:1:hello dash\n");
}

// --stats: after the summary, on standard error, a count for every reason.
TEST_F(LockedTree, StatsCountWhatWasPassedOverAfterTheSummary) {
  tree_.AddFile("pub/.git/c.txt", "hello\n");
  tree_.AddFile("pub/node_modules/d.txt", "hello\n");
  tree_.AddFile("pub/big.txt", std::string(2000, 'x') + "hello\n");
  tree_.AddSymlink("pub/to-node", "node_modules");
  tree_.AddFifo("pub/pipe.txt");
  for (const char* folder : {"pub/.git", "pub/node_modules"}) {
    ASSERT_EQ(chmod(tree_.Path(folder).c_str(), 0755), 0);
  }
  const auto stats = [](int hidden, int skipped, int links, int special, int outside,
                        int unreadable) {
    return "Passed over:\n  hidden folders: " + std::to_string(hidden) +
           "\n  skipped folders: " + std::to_string(skipped) +
           "\n  links to folders not followed: " + std::to_string(links) +
           "\n  special files not opened: " + std::to_string(special) +
           "\n  folders on other file systems: 0\n  outside the size range: " +
           std::to_string(outside) + "\n  unreadable: " + std::to_string(unreadable) + "\n";
  };
  struct Case {
    std::vector<std::string> Args;
    std::string Err;
  };
  const std::vector<Case> cases = {
      {{"-rs", "--stats", tree_.Path("pub/*.txt")}, stats(1, 0, 1, 0, 0, 1)},
      {{"-rs", "--stats", tree_.Path("pub/*.txt"), "hello"}, stats(1, 0, 1, 1, 0, 2)},
      {{"-rsH", "--stats", "--exclude-dir=node*", tree_.Path("pub/*.txt"), "hello"},
       stats(0, 1, 1, 1, 0, 2)},
      {{"-rs", "--stats", "--size=-1k", tree_.Path("pub/*.txt"), "hello"}, stats(1, 0, 1, 0, 2, 2)},
      {{"-s", "--stats", tree_.Path("pub/*.txt"), "hello"}, stats(0, 0, 0, 1, 0, 1)},
      {{"-rqs", "--stats", tree_.Path("pub/*.txt"), "hello"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.Args));
    const ProgramOutcome run = RunAsNobody(c.Args);
    EXPECT_EQ(run.Err, c.Err);
    // The counts change nothing else.
    std::vector<std::string> without;
    std::remove_copy(c.Args.begin(), c.Args.end(), std::back_inserter(without), "--stats");
    const ProgramOutcome plain = RunAsNobody(without);
    EXPECT_EQ(run.Out, plain.Out);
    EXPECT_EQ(run.ExitCode, plain.ExitCode);
  }
}

TEST(DateRange, ListsTheEntriesWithinBothInclusiveBounds) {
  TempTree tree;
  const std::vector<std::pair<std::string, std::time_t>> files = {
      {"midnight.txt", Utc(2021, 3, 5, 0, 0, 0)},
      {"afternoon.txt", Utc(2021, 3, 5, 14, 7, 30)},
      {"lastsecond.txt", Utc(2021, 3, 5, 23, 59, 58)},
      {"nextday.txt", Utc(2021, 3, 6, 0, 0, 0)},
  };
  for (const auto& [name, when] : files) {
    tree.AddFile(name, "x");
    tree.SetModifiedTime(name, when);
  }
  struct Case {
    std::vector<std::string> Range;
    std::vector<std::string> Listed;  // in the order of `files`
  };
  const std::vector<Case> cases = {
      {{"--from", "2021-03-05"},
       {"midnight.txt", "afternoon.txt", "lastsecond.txt", "nextday.txt"}},
      {{"--to", "2021-03-05"}, {"midnight.txt", "afternoon.txt", "lastsecond.txt"}},
      {{"--from", "2021-03-05 00:00:01", "--to", "2021-03-05 23:59"},
       {"afternoon.txt", "lastsecond.txt"}},
      {{"--from=2021-03-05 14:07:30", "--to=2021-03-05 14:07:30"}, {"afternoon.txt"}},
      {{"--from", "2021-03-05 14:07:32", "--to", "2021-03-05 23:59:57"}, {}},
      {{"--from", "2021-03-06", "--to", "2021-03-05"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.Range));
    std::vector<std::string> args = c.Range;
    args.push_back(tree.Path("*.txt"));
    const ProgramOutcome run = RunFind({args});
    std::vector<std::string> listed;
    for (const auto& [name, when] : files) {
      if (run.Out.find("  File : " + name + " ") != std::string::npos) listed.push_back(name);
    }
    EXPECT_EQ(listed, c.Listed) << run.Out;
    EXPECT_EQ(run.ExitCode, c.Listed.empty() ? 1 : 0);
  }

  // The date shows in the locale's format; at midnight without a time.
  const ProgramOutcome run = RunFind({{"--to", "2021-03-05 14:07:30", tree.Path("*.txt")}});
  EXPECT_NE(run.Out.find("  File : midnight.txt 1 Bytes, Date 03/05/21\n"), std::string::npos);
  EXPECT_NE(run.Out.find("  File : afternoon.txt 1 Bytes, Date 03/05/21 14:07:30\n"),
            std::string::npos);

  // --time-style=iso gives the whole year, and the time also at midnight:
  // the time the listing took, a link's target's, whatever the name holds.
  tree.AddSymlink("link.txt", "afternoon.txt");
  tree.AddFile("x, Date 01-01-99.txt", "x");
  tree.SetModifiedTime("x, Date 01-01-99.txt", Utc(2021, 3, 4, 9, 8, 7));
  const ProgramOutcome iso =
      RunFind({{"--time-style=iso", "--to", "2021-03-05 14:07:30", tree.Path("*.txt")}});
  EXPECT_NE(iso.Out.find("  File : link.txt 1 Bytes, Date 2021-03-05 14:07:30\n"),
            std::string::npos)
      << iso.Out;
  EXPECT_NE(iso.Out.find("  File : x, Date 01-01-99.txt 1 Bytes, Date 2021-03-04 09:08:06\n"),
            std::string::npos)
      << iso.Out;
  EXPECT_NE(iso.Out.find("  File : midnight.txt 1 Bytes, Date 2021-03-05 00:00:00\n"),
            std::string::npos)
      << iso.Out;
  EXPECT_NE(iso.Out.find("  File : afternoon.txt 1 Bytes, Date 2021-03-05 14:07:30\n"),
            std::string::npos);
}

TEST(DateRange, AnUnconvertibleFileTimeIsShownAndStopsTheRun) {
  // Only a file system that keeps times beyond any calendar year can hold
  // such a file: tmpfs does.
  const char* previous = std::getenv("TMPDIR");
  const std::string saved = previous != nullptr ? previous : "";
  setenv("TMPDIR", "/dev/shm", 1);
  std::unique_ptr<TempTree> made;
  try {
    made = std::make_unique<TempTree>();
  } catch (const std::runtime_error&) {
  }
  if (previous != nullptr) {
    setenv("TMPDIR", saved.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  if (!made) GTEST_SKIP() << "no tmpfs at /dev/shm";
  TempTree& tree = *made;
  const std::time_t far = std::time_t{1} << 62;
  tree.AddFile("fine.txt", "x");
  tree.AddFile("far.txt", "x");
  tree.SetModifiedTime("far.txt", far);
  struct stat status {};
  if (stat(tree.Path("far.txt").c_str(), &status) != 0 || status.st_mtime != far) {
    GTEST_SKIP() << "the time was clamped to a real year";
  }

  const ProgramOutcome run = RunFind({{"--from", "2000-01-01", tree.Path("*.txt")}});
  EXPECT_EQ(run.ExitCode, 2);
  // Named like any message about a file; no calendar holds such a year, so
  // the conversion finds no month at all.
  EXPECT_EQ(run.Err,
            "quarrix-find: " + tree.Path("far.txt") + ": Invalid month 0: must be 1 to 12\n");
  EXPECT_NE(run.Out.find("Process halted by user\nFound "), std::string::npos) << run.Out;
}

TEST_F(SmallTree, ColoursFollowTheKindOfLineOnlyWhenAskedFor) {
  const std::string red = "\033[31m", blue = "\033[34m", navy = "\033[2;34m";
  const std::string bold = "\033[1m", reset = "\033[0m";
  const std::string spec = Spec("sub/*.txt");

  const ProgramOutcome listing = RunFind({{"--color=always", spec}});
  EXPECT_EQ(listing.Out, red + "<Directory> " + tree_.Path("sub/") + reset + "\n" + bold +
                             "  File : deep.txt 17 Bytes" + reset + "\n" + "Found 1 file(s)\n");

  const ProgramOutcome search = RunFind({{"--color=always", spec, "HELLO"}});
  EXPECT_NE(search.Out.find(bold + "  File : deep.txt 17 Bytes" + reset + "\n" + navy +
                            "\t--- BEGIN Line 1" + reset + "\n"),
            std::string::npos)
      << search.Out;
  EXPECT_NE(search.Out.find(blue + "\t\thello from below" + reset + "\n" + navy + "\t--- END" +
                            reset + "\n" + "Found 1 file(s)\n"),
            std::string::npos)
      << search.Out;

  // grep's form: the path as a file line, the text as its kind of line.
  const ProgramOutcome grep = RunFind({{"--color=always", "--format=grep", spec, "HELLO"}});
  EXPECT_EQ(grep.Out, bold + tree_.Path("sub/deep.txt") + reset + ":1:" + blue +
                          "hello from below" + reset + "\n");

  // NO_COLOR only changes the automatic choice; into a pipe, auto means none.
  ProgramSetup forced{{"--color=always", spec}};
  forced.Environment = {"NO_COLOR=1"};
  EXPECT_EQ(RunFind(forced).Out, listing.Out);
  for (const std::string choice : {"--color=never", "--color=auto", "--color"}) {
    const ProgramOutcome plain = RunFind({{choice, spec, "hello"}});
    EXPECT_EQ(plain.Out.find('\033'), std::string::npos) << choice;
    EXPECT_EQ(plain.ExitCode, 0);
  }
}

// Threads that look ahead of the worker only pass over files without a match,
// so the thread count must never change a byte of what is printed. The tree
// mixes files with and without a match, over several folders, with the
// cases where the raw bytes and the text the worker reads differ: a carriage
// return inside the word (dropped), a Ctrl-Z or a NUL before it (the text
// ends there), a match across a block's edge or a long line's split.
TEST(Threads, LeaveEveryByteOfTheOutputAsItIs) {
  TempTree tree;
  const std::string filler(70, 'x');
  for (int folder = 0; folder < 3; ++folder) {
    for (int file = 0; file < 40; ++file) {
      std::string text;
      for (int line = 0; line < 30; ++line) {
        const bool match = file % 7 == folder && line == (file * 3) % 30;
        text += (match ? "say HeLLo " : "say nothing ") + filler + "\n";
      }
      tree.AddFile("d" + std::to_string(folder) + "/f" + std::to_string(file) + ".txt", text);
    }
  }
  tree.AddFile("d0/cr.txt", "say hel\rlo\n");
  tree.AddFile("d0/eof.txt", "say\x1a hello\n");
  tree.AddFile("d1/nul.txt", std::string("say\0 hello\n", 11));
  tree.AddFile("d1/split.txt", std::string(597, 'y') + "hello\n");
  tree.AddFile("d1/tail.txt", "no line feed: hello");
  std::string big;
  while (big.size() < 300 * 1024) big += filler + "\n";
  for (const std::size_t edge : {std::size_t{128} * 1024, std::size_t{256} * 1024}) {
    big.replace(edge - 3, 6, "HELLO!");
  }
  tree.AddFile("d2/big.txt", big);

  const std::string spec = tree.Path("*.txt");
  // Which of the awkward files the worker finds, so that the fixture keeps
  // holding the cases it is there for.
  const std::string found = RunFind({{"-rl", spec, "hello"}}).Out;
  for (const std::string name : {"d0/cr.txt", "d1/tail.txt", "d2/big.txt", "d2/f2.txt"}) {
    EXPECT_NE(found.find(tree.Path(name) + "\n"), std::string::npos) << name;
  }
  for (const std::string name : {"d0/eof.txt", "d1/nul.txt", "d1/split.txt", "d0/f1.txt"}) {
    EXPECT_EQ(found.find(tree.Path(name) + "\n"), std::string::npos) << name;
  }

  struct Case {
    std::vector<std::string> Args;
    int Status;
  };
  const std::vector<Case> cases = {
      {{"-r", spec, "hello"}, 0},
      {{"-r", "--format=grep", spec, "hello"}, 0},
      {{"-rl", spec, "hello"}, 0},
      {{"-rE", spec, "h[aeiou]llo"}, 0},
      {{"-rw", "--case-sensitive", spec, "HeLLo"}, 0},
      {{"-r", spec, "absent"}, 1},
      {{"-r", spec}, 0},  // a listing too: at most four read ahead, none below three
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.Args));
    const ProgramOutcome usual = RunFind({c.Args});
    EXPECT_EQ(usual.ExitCode, c.Status);
    EXPECT_EQ(usual.Err, "");
    for (const std::string threads : {"-j1", "-j2", "-j4", "--threads=16"}) {
      std::vector<std::string> args = c.Args;
      args.insert(args.begin(), threads);
      const ProgramOutcome run = RunFind({args});
      EXPECT_EQ(run.Out, usual.Out) << threads;
      EXPECT_EQ(run.Err, "") << threads;
      EXPECT_EQ(run.ExitCode, c.Status) << threads;
    }
  }
}

TEST_F(SmallTree, PassesNamesUnchangedIntoAPipe) {
  const std::string hostile = "bell\a\033[2J.txt";
  tree_.AddFile(hostile, "x");
  const ProgramOutcome run = RunFind({{Spec("bell*")}});
  EXPECT_NE(run.Out.find("  File : " + hostile + " 1 Bytes\n"), std::string::npos) << run.Out;
  EXPECT_EQ(RunFind({{"-l", Spec("bell*"), "X"}}).Out, tree_.Path(hostile) + "\n");
}

}  // namespace
}  // namespace quarrix::testing
