// SPDX-License-Identifier: GPL-3.0-or-later
// The command line, parsed in-process: every accepted form and every
// rejected one in a table.
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "cli/date_bound.h"

namespace quarrix {
namespace {

// Feeds argument lists, without a program name, to ParseCommandLine and compares the fields of the
// CommandLine it returns, or the UsageError it throws, with what a table row expects. The rows are
// independent of each other, and SCOPED_TRACE puts the arguments or text of the failing row in the
// report. The checks are EXPECT ones, so a wrong field does not hide later ones. The date tests
// also call ParseRangeBound directly, as --from and --to must accept and refuse the same texts as
// it does. A new option usually needs a row among the accepted lines, one among the refused, and a
// look at the ambiguity messages, which list names sharing a prefix.
struct AcceptedCase {
  std::vector<std::string> Args;
  std::string FileSpec;
  std::string SearchText;
  bool SubDirs;
  ColorChoice Color;
};

// Options may stand before, between or after the operands. The first operand is the file
// specification and the second the text, which may be left out or be empty; both are the same
// here.
TEST(CommandLine, OperandsAndFlagsInEveryOrder) {
  // Blanks in the text are kept, also the doubled and trailing ones. After "--" even "-s" and
  // "--from" are operands. A "-" is renamed only as the first operand; as the text it stays a
  // dash. A bare --color means auto and, coming last, overrules the --color=always before it.
  const std::vector<AcceptedCase> cases = {
      {{"*.h"}, "*.h", "", false, ColorChoice::Auto},
      {{"-r", "src/*.c", "two  words "}, "src/*.c", "two  words ", true, ColorChoice::Auto},
      {{"src/*.c", "needle", "-r"}, "src/*.c", "needle", true, ColorChoice::Auto},
      {{"--subdirs", "x", ""}, "x", "", true, ColorChoice::Auto},
      {{"x", "--subfolders"}, "x", "", true, ColorChoice::Auto},
      {{"--recursive", "x"}, "x", "", true, ColorChoice::Auto},
      {{"--rec", "x"}, "x", "", true, ColorChoice::Auto},
      {{"--sub", "x"}, "x", "", true, ColorChoice::Auto},  // two names of one option
      {{"--", "-s", "--from"}, "-s", "--from", false, ColorChoice::Auto},
      {{"x", "--", "-q"}, "x", "-q", false, ColorChoice::Auto},
      {{"-", "-"}, "(standard input)", "-", false, ColorChoice::Auto},
      {{"-i", "x", "--ignore-case"}, "x", "", false, ColorChoice::Auto},
      {{"--color=never", "x"}, "x", "", false, ColorChoice::Never},
      {{"--colour=always", "x"}, "x", "", false, ColorChoice::Always},
      {{"--col=always", "x"}, "x", "", false, ColorChoice::Always},
      {{"--color=always", "--color", "x"}, "x", "", false, ColorChoice::Auto},
  };
  for (const AcceptedCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.Args));
    const CommandLine parsed = ParseCommandLine(c.Args);
    EXPECT_EQ(parsed.Criteria.FileSpec, c.FileSpec);
    EXPECT_EQ(parsed.Criteria.SearchText, c.SearchText);
    EXPECT_EQ(parsed.Criteria.SearchSubDirs, c.SubDirs);
    EXPECT_EQ(parsed.Color, c.Color);
    // No row sets any of these, so an option that switched on more than its own field would show
    // up here.
    EXPECT_FALSE(parsed.Criteria.UseDateTime);
    EXPECT_FALSE(parsed.ShowHelp || parsed.ShowVersion);
    EXPECT_FALSE(parsed.Quiet || parsed.NoProgress || parsed.NoMessages);
  }
}

// How the output looks, and which flags set it.
TEST(CommandLine, OutputChoices) {
  struct Case {
    std::vector<std::string> Args;
    OutputFormat Format;
    // Rows give the five flags in this order, between the format and the time style.
    bool FilesWithMatches, Null, Quiet, NoProgress, NoMessages;
    TimeStyle Times;
  };
  const auto window = OutputFormat::Window, grep = OutputFormat::Grep;
  const auto locale = TimeStyle::Locale, iso = TimeStyle::Iso;
  // Letters can be run together: "-rl0" is -r, -l and -0. --quiet-status sets NoProgress and
  // leaves Quiet off, although its name begins with quiet. "--no-m" is long enough to leave only
  // --no-messages.
  const std::vector<Case> cases = {
      {{"x", "t"}, window, false, false, false, false, false, locale},
      {{"--format=grep", "x", "t"}, grep, false, false, false, false, false, locale},
      {{"--format", "window", "x"}, window, false, false, false, false, false, locale},
      {{"--form=grep", "x", "t"}, grep, false, false, false, false, false, locale},
      {{"-l", "x", "t"}, window, true, false, false, false, false, locale},
      {{"--files-with-matches", "-0", "x", "t"}, window, true, true, false, false, false, locale},
      {{"-rl0", "x", "t"}, window, true, true, false, false, false, locale},
      {{"--null", "x"}, window, false, true, false, false, false, locale},  // a listing's paths
      {{"-0", "--format=grep", "x", "t"}, grep, false, true, false, false, false, locale},
      {{"-q", "x", "t"}, window, false, false, true, false, false, locale},
      {{"--quiet", "x"}, window, false, false, true, false, false, locale},
      {{"--silent", "x"}, window, false, false, true, false, false, locale},
      {{"-qs", "x"}, window, false, false, true, false, true, locale},  // grep -qs
      {{"--no-progress", "x"}, window, false, false, false, true, false, locale},
      {{"--quiet-status", "x"}, window, false, false, false, true, false, locale},
      {{"--no-m", "x"}, window, false, false, false, false, true, locale},
      {{"--time-style=iso", "x"}, window, false, false, false, false, false, iso},
      {{"--time-style", "locale", "x"}, window, false, false, false, false, false, locale},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.Args));
    const CommandLine parsed = ParseCommandLine(c.Args);
    EXPECT_EQ(parsed.Format, c.Format);
    EXPECT_EQ(parsed.FilesWithMatches, c.FilesWithMatches);
    EXPECT_EQ(parsed.NullAfterPaths, c.Null);
    EXPECT_EQ(parsed.Quiet, c.Quiet);
    EXPECT_EQ(parsed.NoProgress, c.NoProgress);
    EXPECT_EQ(parsed.NoMessages, c.NoMessages);
    EXPECT_EQ(parsed.Times, c.Times);
  }
}

// Asking for help or the version lifts the rule that a file specification must be given: without
// that, "-V" alone would end in a UsageError. "--he" is enough for --help, whereas "--h" would
// also fit --hidden.
TEST(CommandLine, HelpAndVersionNeedNoOperands) {
  EXPECT_TRUE(ParseCommandLine({"x", "--help"}).ShowHelp);
  EXPECT_TRUE(ParseCommandLine({"--he"}).ShowHelp);
  EXPECT_TRUE(ParseCommandLine({"--version"}).ShowVersion);
  EXPECT_TRUE(ParseCommandLine({"-V"}).ShowVersion);
  EXPECT_TRUE(ParseCommandLine({"-rV"}).ShowVersion);
}

TEST(CommandLine, MatchAndWalkOptions) {
  constexpr std::int64_t k = 1024;
  struct Case {
    std::vector<std::string> Args;
    // The braces in the rows fill MatchCase, Pattern and WholeWords, in that order.
    MatchOptions Matching;
    // No value means no limit, which is not the same as a limit of 0.
    std::optional<std::int64_t> Min, Max;
    bool Hidden;
    std::vector<std::string> Skip;
  };
  // A plus sets the lower limit, a minus the upper, and no sign sets both. So +10k gives a minimum
  // of 10240 and no maximum, 512 asks for exactly 512 bytes, and "+1" with "-3G" join into the
  // range 1 to 3221225472. Of --case-sensitive and -i the later one counts. Repeated --exclude-dir
  // options add up in the order given.
  const std::vector<Case> cases = {
      {{"x", "t"}, {}, {}, {}, false, {}},
      {{"--case-sensitive", "x", "t"}, {true, false, false}, {}, {}, false, {}},
      {{"--case-sensitive", "-i", "x", "t"}, {}, {}, {}, false, {}},
      {{"-i", "--case", "x", "t"}, {true, false, false}, {}, {}, false, {}},
      {{"-E", "x", "t"}, {false, true, false}, {}, {}, false, {}},
      {{"--regexp", "-w", "x", "t"}, {false, true, true}, {}, {}, false, {}},
      {{"-rwE", "x", "t"}, {false, true, true}, {}, {}, false, {}},
      {{"--word-regexp", "x", "t"}, {false, false, true}, {}, {}, false, {}},
      {{"--size=+10k", "x"}, {}, 10 * k, {}, false, {}},
      {{"--size", "-2M", "x"}, {}, {}, 2 * k * k, false, {}},
      {{"--size=+1", "--size=-3G", "x"}, {}, 1, 3 * k * k * k, false, {}},
      {{"--size=512", "x"}, {}, 512, 512, false, {}},
      {{"--size=0K", "x"}, {}, 0, 0, false, {}},
      {{"-H", "x"}, {}, {}, {}, true, {}},
      {{"--hidden", "--exclude-dir=.git", "--exclude-dir", "node_*", "x"},
       {},
       {},
       {},
       true,
       {".git", "node_*"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.Args));
    const SearchCriteria criteria = ParseCommandLine(c.Args).Criteria;
    EXPECT_EQ(criteria.Matching.MatchCase, c.Matching.MatchCase);
    EXPECT_EQ(criteria.Matching.Pattern, c.Matching.Pattern);
    EXPECT_EQ(criteria.Matching.WholeWords, c.Matching.WholeWords);
    // Compares the optionals themselves, so for --size=0K a missing limit would fail where 0 is
    // expected.
    EXPECT_EQ(criteria.MinSize, c.Min);
    EXPECT_EQ(criteria.MaxSize, c.Max);
    EXPECT_EQ(criteria.HiddenFolders, c.Hidden);
    EXPECT_EQ(criteria.SkipFolders, c.Skip);
  }
  // Refused are a size without digits, an unknown unit, a second sign, a fraction, and a number
  // too large: 99999999999 times 1024 * 1024 * 1024 is about 1.07e20, beyond the 9.2e18 that 64
  // signed bits hold.
  for (const char* size : {"--size=", "--size=+", "--size=k", "--size=1x", "--size=+-1",
                           "--size=99999999999G", "--size=1.5M"}) {
    EXPECT_THROW(ParseCommandLine({size, "x"}), UsageError) << size;
  }
}

// grep's letters mean what they mean in grep, the names they had before stay,
// and a name that exists is never read as the start of a longer one.
TEST(CommandLine, GrepLettersAndNameRules) {
  struct Case {
    std::vector<std::string> Args;
    // What is set: r subfolders, s no messages, h no file names, x one file
    // system, S statistics.
    std::string Set;
    // Empty by default, so that a row can end after the last list it needs.
    std::vector<std::string> Include = {}, Exclude = {}, Skip = {};
  };
  // "--exclude" is a full name and is taken as such, though --exclude-dir begins with it;
  // "--exclude-d" can only be the longer one. Include patterns gather in the order given,
  // whichever spelling brought them.
  const std::vector<Case> cases = {
      {{"-s", "x", "t"}, "s"},
      {{"--no-messages", "x", "t"}, "s"},
      {{"-h", "x", "t"}, "h"},
      {{"--no-filename", "x", "t"}, "h"},
      {{"--subdirs", "-sh", "x"}, "rsh"},
      {{"-x", "x"}, "x"},
      {{"--one-file-system", "-r", "x"}, "rx"},
      {{"--stats", "x"}, "S"},
      {{"--exclude=*.h", "x", "t"}, "", {}, {"*.h"}},
      {{"--exclude-d=c", "--exclude", "*.h", "x"}, "", {}, {"*.h"}, {"c"}},
      {{"--include=*.c", "--include", "*.h", "--incl=*.s", "x"}, "", {"*.c", "*.h", "*.s"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.Args));
    const CommandLine parsed = ParseCommandLine(c.Args);
    // Each flag is checked both ways: for "rsh" the fields of r, s and h must be true and those of
    // x and S false.
    const auto set = [&](char flag) { return c.Set.find(flag) != std::string::npos; };
    EXPECT_EQ(parsed.Criteria.SearchSubDirs, set('r'));
    EXPECT_EQ(parsed.NoMessages, set('s'));
    EXPECT_EQ(parsed.NoFileNames, set('h'));
    EXPECT_EQ(parsed.Criteria.OneFileSystem, set('x'));
    EXPECT_EQ(parsed.Stats, set('S'));
    EXPECT_EQ(parsed.Criteria.IncludeNames, c.Include);
    EXPECT_EQ(parsed.Criteria.ExcludeNames, c.Exclude);
    EXPECT_EQ(parsed.Criteria.SkipFolders, c.Skip);
    // Guards -h, which stands for --no-filename here and must not bring up the help.
    EXPECT_FALSE(parsed.ShowHelp);
  }
  // Every name that begins another one still means itself: given as it is,
  // it is never ambiguous, whatever follows it in the table.
  const std::vector<std::string_view> names = LongOptionNames();
  // Goes through the parser's own list of names, so a name added later is covered without a new
  // row.
  for (const std::string_view name : names) {
    for (const std::string_view longer : names) {
      // Leaves only pairs such as "quiet" and "quiet-status", where the first could be mistaken
      // for a shortened second.
      if (longer == name || !longer.starts_with(name)) continue;
      SCOPED_TRACE(std::string(name) + " begins " + std::string(longer));
      try {
        // The "=v" may well be refused, by an option that takes no argument or by one that does
        // not know v. Such errors are fine here; only one that speaks of ambiguity fails the test.
        ParseCommandLine({"--" + std::string(name) + "=v", "x", "t"});
      } catch (const UsageError& error) {
        EXPECT_EQ(std::string(error.what()).find("ambiguous"), std::string::npos) << error.what();
      }
    }
  }
}

// Only a bare "-" stands for standard input, with descriptor 0 and a name made for display. "./-"
// is the way to a file of that name; it leaves the descriptor at -1.
TEST(CommandLine, ADashReadsStandardInput) {
  const CommandLine parsed = ParseCommandLine({"-", "needle"});
  EXPECT_TRUE(parsed.StandardInput);
  EXPECT_EQ(parsed.Criteria.InputDescriptor, 0);
  EXPECT_EQ(parsed.Criteria.FileSpec, "(standard input)");
  const CommandLine named = ParseCommandLine({"./-", "needle"});
  EXPECT_FALSE(named.StandardInput);
  EXPECT_EQ(named.Criteria.InputDescriptor, -1);
}

// -j counts the worker too; without it the worker keeps its own choice.
TEST(CommandLine, ThreadsTakeAWholeNumberFromOneTo1024) {
  struct Case {
    std::vector<std::string> Args;
    // No value when the option was not given, which keeps that case apart from a chosen number.
    std::optional<std::size_t> Threads;
  };
  // The number may follow the letter directly, stand alone, or end a group: in "-rj8" everything
  // after the j is its value. -j and --threads are one option, so in "-j3 --threads=1" the last
  // one, 1, counts.
  const std::vector<Case> cases = {
      {{"x", "t"}, std::nullopt},
      {{"-j1", "x", "t"}, 1},
      {{"-j", "4", "x", "t"}, 4},
      {{"--threads=2", "x", "t"}, 2},
      {{"x", "t", "--thr", "16"}, 16},
      {{"-rj8", "x", "t"}, 8},
      {{"-j1024", "x"}, 1024},  // a listing takes it too
      {{"-j3", "--threads=1", "x", "t"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.Args));
    EXPECT_EQ(ParseCommandLine(c.Args).Threads, c.Threads);
  }
}

// How many lines a frame shows on each side, as grep takes -A, -B and -C:
// -A and -B say more than -C wherever they stand, and the last of each
// counts.
TEST(CommandLine, ContextOnEitherSide) {
  struct Case {
    std::vector<std::string> Args;
    std::size_t Before, After;
  };
  // The largest value of the type. A line count with too many digits for it is not refused but
  // ends up here.
  constexpr std::size_t kMost = static_cast<std::size_t>(-1);
  // Without options both sides are 4. "-C7 -A1" and "-A1 -C7" both give 7 before and 1 after, so
  // -C fills only the side that has no option of its own. Among several -C the last counts: "-C2
  // -C5" gives 5 and 5.
  const std::vector<Case> cases = {
      {{"x", "t"}, 4, 4},
      {{"-A", "2", "x", "t"}, 4, 2},
      {{"-B0", "x", "t"}, 0, 4},
      {{"-C", "7", "x", "t"}, 7, 7},
      {{"--context=0", "x", "t"}, 0, 0},
      {{"-C7", "-A1", "x", "t"}, 7, 1},
      {{"-A1", "-C7", "x", "t"}, 7, 1},
      {{"x", "t", "-B", "3", "--context", "9"}, 3, 9},
      {{"-C2", "-C5", "x", "t"}, 5, 5},
      {{"-rC3", "x", "t"}, 3, 3},
      {{"--after=12", "--before-context", "1", "x", "t"}, 1, 12},
      {{"-A", "99999999999999999999999", "x", "t"}, 4, kMost},
      {{"-C3", "x"}, 3, 3},  // a listing takes it too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.Args));
    const CommandLine parsed = ParseCommandLine(c.Args);
    EXPECT_EQ(parsed.Criteria.Matching.LinesBefore, c.Before);
    EXPECT_EQ(parsed.Criteria.Matching.LinesAfter, c.After);
  }
}

// Each malformed line with the message GNU getopt gives for it.
TEST(CommandLine, RejectsMalformedLinesInGetoptsWords) {
  struct Case {
    std::vector<std::string> Args;
    std::string Message;
  };
  // A shortened name is spelled out once it is known, so "--rec=yes" is reported as '--recursive';
  // an ambiguous or unknown one is quoted as typed, with its "=" part. The possibilities have a
  // fixed order, which a change to the option table can alter. In a group the first bad letter is
  // named, as in "-yr". -0 is refused only with a text; a listing takes it, as the table of output
  // choices shows.
  std::vector<Case> cases = {
      {{}, "missing file specification"},
      {{"-s"}, "missing file specification"},
      {{"a", "b", "c"},
       "too many arguments, starting at 'c' (quote a FILESPEC with wildcards, and a TEXT with "
       "blanks)"},
      {{"-y", "a"}, "invalid option -- 'y'"},
      {{"-sy", "a"}, "invalid option -- 'y'"},
      {{"--quiet", "-yr", "a"}, "invalid option -- 'y'"},
      {{"--bogus", "a"}, "unrecognized option '--bogus'"},
      {{"--bogus=1", "a"}, "unrecognized option '--bogus=1'"},
      {{"--qui", "a"}, "option '--qui' is ambiguous; possibilities: '--quiet' '--quiet-status'"},
      {{"--n", "a"},
       "option '--n' is ambiguous; possibilities: '--no-progress' '--no-messages' "
       "'--no-filename' '--null'"},
      {{"--excl=*.h", "a"},
       "option '--excl=*.h' is ambiguous; possibilities: '--exclude-dir' '--exclude'"},
      {{"-"}, "FILESPEC '-' reads standard input, which needs a TEXT to search for"},
      {{"-", ""}, "FILESPEC '-' reads standard input, which needs a TEXT to search for"},
      {{"--subdirs=yes", "a"}, "option '--subdirs' doesn't allow an argument"},
      {{"--rec=yes", "a"}, "option '--recursive' doesn't allow an argument"},
      {{"-q", "--help=x"}, "option '--help' doesn't allow an argument"},
      {{"a", "--from"}, "option '--from' requires an argument"},
      {{"a", "--fr"}, "option '--from' requires an argument"},
      {{"a", "--to"}, "option '--to' requires an argument"},
      {{"--color=sometimes", "a"},
       "invalid argument 'sometimes' for --color (use auto, always or never)"},
      {{"--format=xml", "a"}, "invalid argument 'xml' for --format (use window or grep)"},
      {{"--time-style=long", "a"}, "invalid argument 'long' for --time-style (use locale or iso)"},
      {{"-0", "a", "text"}, "option '--null' needs -l or --format=grep in a text search"},
      {{"a", "-j"}, "option requires an argument -- 'j'"},
      {{"a", "-rj"}, "option requires an argument -- 'j'"},
      {{"a", "--threads"}, "option '--threads' requires an argument"},
      {{"a", "--thr"}, "option '--threads' requires an argument"},
      {{"--t=2", "a"},
       "option '--t=2' is ambiguous; possibilities: '--time-style' '--to' '--threads'"},
  };
  cases.push_back({{"a", "-C"}, "option requires an argument -- 'C'"});
  cases.push_back({{"a", "--after-context"}, "option '--after-context' requires an argument"});
  // --co was --color's alone.
  cases.push_back(
      {{"--co", "a"}, "option '--co' is ambiguous; possibilities: '--color' '--context'"});
  // Only plain digits pass: no sign, blank, fraction or hexadecimal form. A number too large is
  // absent from this list, since it is accepted and cut to the largest value.
  for (const char* lines : {"-1", "x", "", "2x", "+2", " 2", "1.5", "0x10"}) {
    for (const char* option : {"after-context", "before-context", "context"}) {
      const std::string message = "invalid argument '" + std::string(lines) + "' for --" + option +
                                  " (use a whole number of lines, 0 or more)";
      cases.push_back({{"--" + std::string(option) + "=" + lines, "a", "t"}, message});
    }
    // The short form must report the long name. With "-1" it also shows that the argument after -B
    // is its value even when it looks like an option.
    cases.push_back({{"-B", lines, "a", "t"},
                     "invalid argument '" + std::string(lines) +
                         "' for --before-context (use a whole number of lines, 0 or more)"});
  }
  // 0 and 1025 lie just outside the range. The last number is 2 to the power of 64, plus 1: in 64
  // bits it would wrap round to 1 and pass, so overflow has to be noticed before the range is
  // checked.
  for (const char* count : {"0", "-1", "x", "99999", "1025", "", "2x", "+2", " 2", "1.5", "0x10",
                            "18446744073709551617"}) {
    const std::string message = "invalid argument '" + std::string(count) +
                                "' for --threads (use a whole number from 1 to 1024)";
    // Both spellings share one message, so -j is reported as --threads as well.
    cases.push_back({{"-j", count, "a", "t"}, message});
    cases.push_back({{"--threads=" + std::string(count), "a"}, message});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.Args));
    // Caught by hand instead of with EXPECT_THROW, because the wording is compared too. A line
    // that is accepted reaches ADD_FAILURE.
    try {
      ParseCommandLine(c.Args);
      ADD_FAILURE() << "accepted";
    } catch (const UsageError& error) {
      // Compares contents, not pointers, as one side is a std::string.
      EXPECT_EQ(error.what(), c.Message);
    }
  }
}

TEST(DateOptions, EachFormClosesItsBoundInclusively) {
  struct Case {
    std::string Text;
    RangeSide Side;
    TDateTime Expected;
  };
  // The upper bound is filled up to the last second the text covers: a bare date ends at 23:59:59,
  // and 14:07 at 14:07:59. With seconds given both sides are the same, so an explicit midnight
  // stays midnight. The last row lies before 1970, where a count of seconds from that year would
  // be negative.
  const std::vector<Case> cases = {
      {"2021-03-05", RangeSide::From, EncodeDateTime(2021, 3, 5, 0, 0, 0)},
      {"2021-03-05", RangeSide::To, EncodeDateTime(2021, 3, 5, 23, 59, 59)},
      {"2021-03-05 14:07", RangeSide::From, EncodeDateTime(2021, 3, 5, 14, 7, 0)},
      {"2021-03-05 14:07", RangeSide::To, EncodeDateTime(2021, 3, 5, 14, 7, 59)},
      {"2021-03-05 14:07:30", RangeSide::From, EncodeDateTime(2021, 3, 5, 14, 7, 30)},
      {"2021-03-05 14:07:30", RangeSide::To, EncodeDateTime(2021, 3, 5, 14, 7, 30)},
      {"2024-02-29 00:00:00", RangeSide::To, EncodeDateTime(2024, 2, 29, 0, 0, 0)},
      {"1969-12-31", RangeSide::From, EncodeDateTime(1969, 12, 31, 0, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(ParseRangeBound(c.Text, c.Side), c.Expected);
  }
}

// One side alone switches the date range on. The other gets a bound outside the calendar's usual
// years, so that no real file time is shut out.
TEST(DateOptions, AMissingSideStaysOpen) {
  const CommandLine from = ParseCommandLine({"--from", "2021-03-05", "x"});
  EXPECT_TRUE(from.Criteria.UseDateTime);
  EXPECT_EQ(from.Criteria.RangeStart, EncodeDateTime(2021, 3, 5, 0, 0, 0));
  // Later than the last second of the year 9999, the last a four-digit year can write.
  EXPECT_GT(from.Criteria.RangeEnd, EncodeDateTime(9999, 12, 31, 23, 59, 59));

  const CommandLine to = ParseCommandLine({"x", "--to=2021-03-05 10:00"});
  EXPECT_TRUE(to.Criteria.UseDateTime);
  EXPECT_LT(to.Criteria.RangeStart, EncodeDateTime(1, 1, 1, 0, 0, 0));
  // The option reaches the same rounding as ParseRangeBound: 10:00 as an upper bound includes its
  // whole minute.
  EXPECT_EQ(to.Criteria.RangeEnd, EncodeDateTime(2021, 3, 5, 10, 0, 59));
}

TEST(DateOptions, RejectsMalformedAndImpossibleDates) {
  // The first rows break the form: fields must have their full number of digits, with one blank
  // before the time and none after it. "+021-03-05" has the right length but a sign in place of a
  // digit. The others have the form but name no real moment, such as 29 February in 2021, which is
  // no leap year, hour 24, second 60 or the year 0.
  const std::vector<std::string> cases = {
      "",
      "yesterday",
      "2021-3-5",
      "05/03/2021",
      "2021-03-05T10:00",
      "2021-03-05 10:00 ",
      "2021-03-05  10:00",
      "2021-03-05 10",
      "2021-03-05 10:00:0",
      "+021-03-05",
      "2021-02-29",
      "2021-02-30",
      "2021-13-01",
      "2021-00-10",
      "2021-04-31",
      "2021-03-00",
      "2021-03-05 24:00",
      "2021-03-05 23:60",
      "2021-03-05 10:00:60",
      "0000-01-01",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE("'" + text + "'");
    EXPECT_THROW(ParseRangeBound(text, RangeSide::From), UsageError);
    // The same text through the option, where the refusal must arrive as a UsageError too, also
    // for the empty argument.
    EXPECT_THROW(ParseCommandLine({"x", "--to", text}), UsageError);
  }
}

}  // namespace
}  // namespace quarrix
