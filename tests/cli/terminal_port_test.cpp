// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal port as quarrix-find connects it, in-process: what the search
// could not open and the output file it passed over reach the port by way of
// the worker's hand-over, are named on standard error unless messages are
// off, and count for the exit status either way; what the port writes when
// the program takes the summary over from a worker it gave up on; and that
// lines printed on the printer's thread come out as the worker's own thread
// prints them, messages and write failures included.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cli/error_text.h"
#include "cli/line_printer.h"
#include "cli/match_colors.h"
#include "cli/output_form.h"
#include "cli/terminal_port.h"
#include "engine/date_time.h"
#include "engine/text/text_matcher.h"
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
  // Each case also after enough whole frames of an earlier file that the
  // printer's thread holds some of them when the take-over comes.
  for (const int earlierFrames : {0, 5000}) {
    std::string earlier;
    for (int i = 0; i < earlierFrames; ++i) {
      earlier += "\t--- BEGIN Line 1\n\t\tneedle\n\t--- END\n";
    }
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " after " + std::to_string(earlierFrames) + " frames");
      TempTree tree;
      const std::string outPath = tree.Path("out");
      const UniqueFd out(open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
      const UniqueFd err(open(tree.Path("err").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
      OutputBuffer output(out.Get());
      const std::unique_ptr<OutputForm> form = MakeWindowForm(LinePainter{}, false);
      TerminalPort port(output, *form, nullptr, err.Get(), PrinterSettings{});
      const LineOrigin before{std::make_shared<const std::string>("t/0.txt")};
      for (int i = 0; i < earlierFrames; ++i) {
        port.AppendLine("\t--- BEGIN Line 1", TextAttributes{}, K::FrameBegin, before);
        port.AppendLine("\t\tneedle", TextAttributes{}, K::MatchLine, before);
        port.AppendLine("\t--- END", TextAttributes{}, K::FrameEnd, before);
      }
      const LineOrigin origin{std::make_shared<const std::string>("t/a.txt")};
      for (const auto& [kind, text] : c.before) {
        port.AppendLine(text, TextAttributes{}, kind, origin);
      }
      port.TakeOver(3);
      port.AppendLine("\t\tlate", TextAttributes{}, K::ContextLine, origin);
      port.ReportOpenFailure("t/late.txt", EACCES);
      port.Finish();
      const std::string written = Contents(outPath);
      EXPECT_TRUE(written.starts_with(earlier)) << written.size() << " bytes";
      EXPECT_EQ(written.substr(std::min(earlier.size(), written.size())), c.out);
      EXPECT_EQ(Contents(tree.Path("err")), "");
    }
  }
}

// Many folders of files, so that a search prints many batches of lines: in
// every tenth file a match every seventh line and a line too long for one
// line of a frame every twentieth, and in every tenth folder a link whose
// name is too long to follow, which a text search names on standard error.
class LargeTree : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tree_ = new TempTree;
    std::string matches;
    for (int line = 1; line <= 100; ++line) {
      matches += (line % 7 == 0 ? "a Needle, line " : "hay, line ") + std::to_string(line);
      if (line % 20 == 0) matches += std::string(1500, 'x') + " needle";
      matches += '\n';
    }
    for (int folder = 0; folder < 100; ++folder) {
      for (int file = 0; file < 40; ++file) {
        const std::string path =
            "t/d" + std::to_string(folder) + "/f" + std::to_string(file) + ".txt";
        tree_->AddFile(path, file % 10 == 0 ? matches : "hay\n");
      }
      if (folder % 10 == 5) {
        tree_->AddSymlink("t/d" + std::to_string(folder) + "/gone.txt", std::string(300, 'x'));
      }
    }
  }
  static void TearDownTestSuite() {
    delete tree_;
    tree_ = nullptr;
  }

  // What a search prints through a port as quarrix-find connects it, its
  // standard output and error into one file so that their order shows; with
  // terminal, the lines are printed on the worker's thread, one at a time.
  static std::string Printed(const SearchCriteria& criteria,
                             const std::function<std::unique_ptr<OutputForm>()>& makeForm,
                             bool terminal) {
    const std::string path = tree_->Path(terminal ? "direct" : "printer");
    const UniqueFd out(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    {
      OutputBuffer output(out.Get());
      const std::unique_ptr<OutputForm> form = makeForm();
      PrinterSettings settings;
      settings.Terminal = terminal;
      TerminalPort port(output, *form, nullptr, out.Get(), settings);
      ThreadDir worker;
      worker.OwnerWindow = &port;
      worker.Hand().SetInline(true);
      EXPECT_TRUE(worker.StartSearch(criteria));
      worker.ServeUntilIdle();
      port.Finish();
      EXPECT_FALSE(port.OutputFailed());
    }
    return Contents(path);
  }

  static TempTree* tree_;
};

TempTree* LargeTree::tree_ = nullptr;

TEST_F(LargeTree, ThePrintersThreadPrintsWhatTheWorkersThreadPrintsInEveryForm) {
  SearchCriteria search;
  search.FileSpec = tree_->Path("t/*.txt");
  search.SearchSubDirs = true;
  search.SearchText = "needle";
  // Dated, so that file lines carry their times.
  SearchCriteria listing = search;
  listing.SearchText.clear();
  listing.UseDateTime = true;
  listing.RangeStart = EncodeDateTime(1980, 1, 1, 0, 0, 0);
  listing.RangeEnd = EncodeDateTime(2200, 1, 1, 0, 0, 0);

  const TextMatcher matcher(search.SearchText, search.Matching);
  LinePainter plain;
  LinePainter marking;
  marking.Color = true;
  marking.Matcher = &matcher;
  marking.MatchColor = MatchColorSequence(nullptr);
  struct Case {
    const char* Name;
    const SearchCriteria& Criteria;
    std::function<std::unique_ptr<OutputForm>()> MakeForm;
    // The form prints every line: the output shows that the printer had
    // several batches to print.
    bool EveryLine = false;
  };
  const Case cases[] = {
      {"window", search, [&] { return MakeWindowForm(plain, false); }, true},
      {"window, matches marked", search, [&] { return MakeWindowForm(marking, false); }},
      {"grep", search, [&] { return MakeGrepForm(plain, false, true); }},
      {"grep with NULs", search, [&] { return MakeGrepForm(marking, true, true); }},
      {"grep without paths", search, [&] { return MakeGrepForm(plain, false, false); }},
      {"files with matches", search,
       [&] { return MakePathForm(plain, LineKind::FrameBegin, '\n'); }},
      {"listing", listing, [&] { return MakeWindowForm(marking, false); }, true},
      {"listing, iso dates", listing, [&] { return MakeWindowForm(plain, true); }},
      {"listing, paths with NULs", listing,
       [&] { return MakePathForm(plain, LineKind::FileLine, '\0'); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string direct = Printed(c.Criteria, c.MakeForm, true);
    if (c.EveryLine) {
      EXPECT_GT(direct.size(), 3 * LinePrinter::kBatchText);
    }
    if (c.EveryLine && &c.Criteria == &search) {
      // The links' messages come amid the lines, some after the first batch.
      const std::size_t message = direct.rfind("quarrix-find: ");
      EXPECT_TRUE(message > LinePrinter::kBatchText && message != std::string::npos) << message;
    }
    const std::string printed = Printed(c.Criteria, c.MakeForm, false);
    // The whole outputs would bury the difference.
    const auto [at, unused] =
        std::mismatch(direct.begin(), direct.end(), printed.begin(), printed.end());
    EXPECT_EQ(printed.size(), direct.size());
    EXPECT_EQ(at, direct.end()) << "first difference at byte " << at - direct.begin() << ": "
                                << std::string(at, std::min(at + 200, direct.end()));
  }
}

// A form that counts the lines it is given.
class CountingForm final : public OutputForm {
 public:
  explicit CountingForm(std::unique_ptr<OutputForm> form) : form_(std::move(form)) {}
  void Append(std::string& out, std::string_view text, LineKind kind,
              const LineOrigin& origin) override {
    ++lines_;
    form_->Append(out, text, kind, origin);
  }
  std::size_t Lines() const { return lines_; }

 private:
  std::unique_ptr<OutputForm> form_;
  std::size_t lines_ = 0;
};

// A full device: the failure is named once, after the lines before it, and
// the lines after it are not even formatted.
TEST(TerminalPort, AFailedWriteIsNamedOnceAndEndsTheFormatting) {
  TempTree tree;
  const UniqueFd full(open("/dev/full", O_WRONLY | O_CLOEXEC));
  ASSERT_TRUE(full.Get() >= 0);
  const std::string errPath = tree.Path("err");
  const UniqueFd err(open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  constexpr std::size_t kLines = 200000;
  constexpr std::size_t kBuffered = 64 * 1024;
  CountingForm form(MakeWindowForm(LinePainter{}, false));
  // The lines up to the one that fills the buffer, whose write fails.
  std::size_t formatted = 0;
  for (std::size_t bytes = 0; bytes < kBuffered; ++formatted) {
    bytes += ("\t\tline " + std::to_string(formatted) + "\n").size();
  }
  {
    OutputBuffer output(full.Get(), kBuffered);
    TerminalPort port(output, form, nullptr, err.Get(), PrinterSettings{});
    const LineOrigin origin{std::make_shared<const std::string>("t/a.txt")};
    for (std::size_t i = 0; i < kLines; ++i) {
      port.AppendLine("\t\tline " + std::to_string(i), TextAttributes{}, LineKind::ContextLine,
                      origin);
    }
    port.ShowNotice("after the lines");
    port.Finish();
    EXPECT_TRUE(port.OutputFailed());
    EXPECT_TRUE(port.ErrorShown());
  }
  EXPECT_EQ(Contents(errPath), "quarrix-find: write error: " + ErrorText(ENOSPC) +
                                   "\nquarrix-find: after the lines\n");
  EXPECT_EQ(form.Lines(), formatted);
}

}  // namespace
}  // namespace quarrix
