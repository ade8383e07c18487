// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal port as quarrix-find connects it, in-process: what the search
// could not open and the output file it passed over reach the port by way of
// the worker's hand-over, are named on standard error unless messages are
// off, and count for the exit status either way; and what the port writes
// when the program takes the summary over from a worker it gave up on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cli/error_text.h"
#include "cli/output_form.h"
#include "cli/terminal_port.h"
#include "engine/thread_dir.h"
#include "engine/unique_fd.h"
#include "tests/support/temp_tree.h"

namespace quarrix {
namespace {

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Outcome {
  std::string Out;
  std::string Err;
  bool OpenFailed = false;
  bool ErrorShown = false;
};

// A text search for "needle" in tree's t/*.txt, its output written into
// t/out.txt (in the tree searched) as a redirected quarrix-find writes it.
Outcome Search(const TempTree& tree, bool messages) {
  const std::string outPath = tree.Path("t/out.txt");
  const std::string errPath = tree.Path("err");
  const UniqueFd out(open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  const UniqueFd err(open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  struct stat status {};
  EXPECT_EQ(fstat(out.Get(), &status), 0);

  Outcome outcome;
  {
    OutputBuffer output(out.Get());
    const std::unique_ptr<OutputForm> form = MakeWindowForm(LinePainter{}, false);
    PrinterSettings settings;
    settings.OpenFailureMessages = messages;
    TerminalPort port(output, *form, nullptr, err.Get(), settings);
    ThreadDir worker;
    worker.OwnerWindow = &port;
    worker.ExcludedFile = FileIdentity{status.st_dev, status.st_ino};
    worker.Hand().SetInline(true);
    SearchCriteria criteria;
    criteria.FileSpec = tree.Path("t/*.txt");
    criteria.SearchText = "needle";
    EXPECT_TRUE(worker.StartSearch(criteria));
    worker.ServeUntilIdle();
    port.Finish();
    outcome.OpenFailed = port.OpenFailed();
    outcome.ErrorShown = port.ErrorShown();
  }
  outcome.Out = Contents(outPath);
  outcome.Err = Contents(errPath);
  return outcome;
}

TEST(TerminalPort, TheWorkersReportsOfWhatItPassedOverReachIt) {
  TempTree tree;
  tree.AddFile("t/a.txt", "needle\n");
  tree.AddSymlink("t/gone.txt", std::string(300, 'x'));  // a name too long to follow

  const Outcome told = Search(tree, true);
  EXPECT_EQ(told.Out,
            "  File : a.txt 7 Bytes\n\t--- BEGIN Line 1\n\t\tneedle\n\t--- END\nFound 3 file(s)\n");
  const std::string gone =
      "quarrix-find: " + tree.Path("t/gone.txt") + ": " + ErrorText(ENAMETOOLONG) + "\n";
  const std::string own =
      "quarrix-find: " + tree.Path("t/out.txt") + ": input file is also the output\n";
  // In walk order, which is the folder's: either may come first.
  EXPECT_TRUE(told.Err == gone + own || told.Err == own + gone) << told.Err;
  EXPECT_TRUE(told.OpenFailed);
  EXPECT_TRUE(told.ErrorShown);

  // --no-messages: the failure goes unnamed but still counts; passing over
  // the output is an error, named as any error is.
  const Outcome quiet = Search(tree, false);
  EXPECT_EQ(quiet.Out, told.Out);
  EXPECT_EQ(quiet.Err, own);
  EXPECT_TRUE(quiet.OpenFailed);
  EXPECT_TRUE(quiet.ErrorShown);
}

// The lines a worker wrote before a read held it, each as (kind, text), and
// what the output holds after the take-over; a worker's line after it is
// dropped.
TEST(TerminalPort, ATakeOverEndsTheOpenFrameAndWritesTheSummaryOnce) {
  using K = LineKind;
  struct Case {
    const char* name;
    std::vector<std::pair<LineKind, std::string>> before;
    std::string out;
  };
  const std::string file = "  File : a.txt 7 Bytes\n";
  const std::string summary = "Process halted by user\nFound 3 file(s)\n";
  const Case cases[] = {
      {"nothing yet", {}, summary},
      {"a frame under way",
       {{K::FileLine, "  File : a.txt 7 Bytes"},
        {K::FrameBegin, "\t--- BEGIN Line 1"},
        {K::MatchLine, "\t\tneedle"}},
       file + "\t--- BEGIN Line 1\n\t\tneedle\n\t--- END\n" + summary},
      {"between frames",
       {{K::FileLine, "  File : a.txt 7 Bytes"},
        {K::FrameBegin, "\t--- BEGIN Line 1"},
        {K::MatchLine, "\t\tneedle"},
        {K::FrameEnd, "\t--- END"}},
       file + "\t--- BEGIN Line 1\n\t\tneedle\n\t--- END\n" + summary},
      {"the worker's own summary begun",
       {{K::Summary, "Process halted by user"}},
       "Process halted by user\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    const std::string outPath = tree.Path("out");
    const UniqueFd out(open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    const UniqueFd err(open(tree.Path("err").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    OutputBuffer output(out.Get());
    const std::unique_ptr<OutputForm> form = MakeWindowForm(LinePainter{}, false);
    TerminalPort port(output, *form, nullptr, err.Get(), PrinterSettings{});
    LineOrigin origin{std::make_shared<const std::string>("t/a.txt")};
    for (const auto& [kind, text] : c.before) port.AppendLine(text, TextAttributes{}, kind, origin);
    port.TakeOver(3);
    port.AppendLine("\t\tlate", TextAttributes{}, K::ContextLine, origin);
    port.ReportOpenFailure("t/late.txt", EACCES);
    port.Finish();
    EXPECT_EQ(Contents(outPath), c.out);
    EXPECT_EQ(Contents(tree.Path("err")), "");
  }
}

}  // namespace
}  // namespace quarrix
