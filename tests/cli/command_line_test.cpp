// The command line, parsed in-process: every accepted form and every
// rejected one in a table.
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include "cli/date_bound.h"

namespace quarrix {
namespace {

struct AcceptedCase {
  std::vector<std::string> Args;
  std::string FileSpec;
  std::string SearchText;
  bool SubDirs;
  bool Quiet;
  ColorChoice Color;
};

TEST(CommandLine, OperandsAndFlagsInEveryOrder) {
  const std::vector<AcceptedCase> cases = {
      {{"*.h"}, "*.h", "", false, false, ColorChoice::Auto},
      {{"-s", "src/*.c", "two  words "}, "src/*.c", "two  words ", true, false, ColorChoice::Auto},
      {{"src/*.c", "needle", "-s", "--quiet-status"}, "src/*.c", "needle", true, true,
       ColorChoice::Auto},
      {{"-qs", "x"}, "x", "", true, true, ColorChoice::Auto},
      {{"--subdirs", "x", ""}, "x", "", true, false, ColorChoice::Auto},
      {{"--", "-s", "--from"}, "-s", "--from", false, false, ColorChoice::Auto},
      {{"x", "--", "-q"}, "x", "-q", false, false, ColorChoice::Auto},
      {{"-", "-"}, "-", "-", false, false, ColorChoice::Auto},
      {{"--color=never", "x"}, "x", "", false, false, ColorChoice::Never},
      {{"--colour=always", "x"}, "x", "", false, false, ColorChoice::Always},
      {{"--color=always", "--color", "x"}, "x", "", false, false, ColorChoice::Auto},
  };
  for (const AcceptedCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.Args));
    const CommandLine parsed = ParseCommandLine(c.Args);
    EXPECT_EQ(parsed.Criteria.FileSpec, c.FileSpec);
    EXPECT_EQ(parsed.Criteria.SearchText, c.SearchText);
    EXPECT_EQ(parsed.Criteria.SearchSubDirs, c.SubDirs);
    EXPECT_EQ(parsed.QuietStatus, c.Quiet);
    EXPECT_EQ(parsed.Color, c.Color);
    EXPECT_FALSE(parsed.Criteria.UseDateTime);
    EXPECT_FALSE(parsed.ShowHelp || parsed.ShowVersion);
  }
}

TEST(CommandLine, HelpAndVersionNeedNoOperands) {
  EXPECT_TRUE(ParseCommandLine({"-h"}).ShowHelp);
  EXPECT_TRUE(ParseCommandLine({"x", "--help"}).ShowHelp);
  EXPECT_TRUE(ParseCommandLine({"--version"}).ShowVersion);
}

TEST(CommandLine, RejectsMalformedLines) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"-s"},
      {"a", "b", "c"},
      {"-x", "a"},
      {"-sx", "a"},
      {"--bogus", "a"},
      {"--sub", "a"},
      {"--subdirs=yes", "a"},
      {"--color=sometimes", "a"},
      {"a", "--from"},
      {"a", "--to"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    EXPECT_THROW(ParseCommandLine(args), UsageError);
  }
}

TEST(DateOptions, EachFormClosesItsBoundInclusively) {
  struct Case {
    std::string Text;
    RangeSide Side;
    TDateTime Expected;
  };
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

TEST(DateOptions, AMissingSideStaysOpen) {
  const CommandLine from = ParseCommandLine({"--from", "2021-03-05", "x"});
  EXPECT_TRUE(from.Criteria.UseDateTime);
  EXPECT_EQ(from.Criteria.RangeStart, EncodeDateTime(2021, 3, 5, 0, 0, 0));
  EXPECT_GT(from.Criteria.RangeEnd, EncodeDateTime(9999, 12, 31, 23, 59, 59));

  const CommandLine to = ParseCommandLine({"x", "--to=2021-03-05 10:00"});
  EXPECT_TRUE(to.Criteria.UseDateTime);
  EXPECT_LT(to.Criteria.RangeStart, EncodeDateTime(1, 1, 1, 0, 0, 0));
  EXPECT_EQ(to.Criteria.RangeEnd, EncodeDateTime(2021, 3, 5, 10, 0, 59));
}

TEST(DateOptions, RejectsMalformedAndImpossibleDates) {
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
    EXPECT_THROW(ParseCommandLine({"x", "--to", text}), UsageError);
  }
}

}  // namespace
}  // namespace quarrix
