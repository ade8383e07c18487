// SPDX-License-Identifier: GPL-3.0-or-later
// Whole runs in listing mode: headers, file lines, walk order, the date
// range, and what stop and quit requests cut short.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <clocale>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "engine/date_time.h"
#include "engine/walk/folder_source.h"
#include "tests/support/calendar.h"
#include "tests/support/recording_port.h"
#include "tests/support/refusing_folders.h"
#include "tests/support/temp_tree.h"

namespace quarrix {
namespace {

using testing::RecordedWorker;
using testing::RefusingFolders;
using Lines = std::vector<std::string>;

// SearchText stays as the default-constructed criteria have it; tests set only the spec and, where
// they need it, the walk into subfolders or the date range.
SearchCriteria Listing(std::string spec, bool subDirs = false) {
  SearchCriteria criteria;
  criteria.FileSpec = std::move(spec);
  criteria.SearchSubDirs = subDirs;
  return criteria;
}

// The folders named in status texts, in the order the walk entered them.
Lines Announced(const RecordedWorker& run) {
  Lines folders;
  // An empty text clears the status line, as a run does at its end, so it names no folder. The
  // others are kept whole, with their "Scanning directory " prefix.
  for (const std::string& text : run.Port.StatusTexts)
    if (!text.empty()) folders.push_back(text);
  return folders;
}

// The start folder gets a header but no status text, so three listed folders give only two
// announcements. skip.doc does not match the spec and is left out of the count, while the empty
// z.txt is counted.
TEST(Listing, FilesUnderTheirFolderHeaderThenTheCount) {
  TempTree tree;
  tree.AddFile("top/x.txt", "12345");
  tree.AddFile("top/alpha/y.txt", "1");
  tree.AddFile("top/beta/z.txt", "");
  tree.AddFile("top/beta/skip.doc", "no");
  RecordedWorker run;
  ASSERT_TRUE(run.Run(Listing(tree.Path("top/*.txt"), true)));

  const std::string top = tree.Path("top/");
  Lines expected = {"red|<Directory> " + top, "black 10|  File : x.txt 5 Bytes"};
  Lines announced = Announced(run);
  ASSERT_EQ(announced.size(), 2u);
  // The order in which a folder yields alpha and beta is up to the file system, so the expected
  // lines are built in the order the run announced. The status text names a folder without the
  // trailing slash that its header has.
  for (const std::string& status : announced) {
    const bool alpha = status == "Scanning directory " + top + "alpha";
    ASSERT_TRUE(alpha || status == "Scanning directory " + top + "beta") << status;
    expected.push_back("red|<Directory> " + top + (alpha ? "alpha/" : "beta/"));
    expected.push_back(alpha ? "black 10|  File : y.txt 1 Bytes"
                             : "black 10|  File : z.txt 0 Bytes");
  }
  expected.push_back("black|Found 3 file(s)");
  EXPECT_EQ(run.Port.StyledTexts(), expected);
  // A finished run leaves the port at rest: status cleared last, cursor normal, animation stopped.
  EXPECT_EQ(run.Port.StatusTexts.back(), "");
  EXPECT_FALSE(run.Port.BusyCursor);
  EXPECT_FALSE(run.Port.AnimationActive);
  EXPECT_TRUE(run.Port.Errors.empty());
}

// Subfolders are asked for, yet sub/b.txt must be neither listed nor announced: without a folder
// part in the spec there is no walk.
TEST(Listing, SpecWithoutFolderListsTheCurrentFolderOnly) {
  TempTree tree;
  tree.AddFile("a.txt", "abc");
  tree.AddFile("sub/b.txt", "abc");
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  // Such a spec is resolved against the working directory, which belongs to the whole process. It
  // is put back right after the run, before the checks and before the tree goes away, so that
  // later tests do not start in a removed folder.
  ASSERT_EQ(chdir(tree.Root().c_str()), 0);
  RecordedWorker run;
  run.Run(Listing("*.txt", true));
  ASSERT_EQ(chdir(previous), 0);

  EXPECT_EQ(run.Port.Texts(),
            (Lines{"<Directory> Current", "  File : a.txt 3 Bytes", "Found 1 file(s)"}));
  EXPECT_TRUE(Announced(run).empty());
}

// A folder's header is written only once it has a line to list, so a missing folder, a pattern
// without matches and a spec without a pattern all end in the bare count, and none of them is an
// error.
TEST(Listing, NothingToReportWritesOnlyTheCount) {
  TempTree tree;
  tree.AddFile("d/sub/a.txt", "x");
  for (const std::string& spec :
       {tree.Path("missing/*.*"), tree.Path("d/*.none"), tree.Path("d/"), std::string()}) {
    RecordedWorker run;
    run.Run(Listing(spec, true));
    EXPECT_EQ(run.Port.StyledTexts(), Lines{"black|Found 0 file(s)"}) << spec;
    EXPECT_TRUE(run.Port.Errors.empty());
  }
  // A folder part alone still walks: every subfolder is announced.
  RecordedWorker run;
  run.Run(Listing(tree.Path("d/"), true));
  EXPECT_EQ(Announced(run), Lines{"Scanning directory " + tree.Path("d/sub")});
}

// The five entries found are the four directly in r, each listed like a file whatever its kind,
// and in.txt from the one folder that is entered.
TEST(Listing, HiddenFoldersAndLinksAreListedButNeverEntered) {
  TempTree tree;
  tree.AddFile("r/.cache/inside.txt", "x");
  tree.AddFile("r/old.releases/in.txt", "x");
  tree.AddSymlink("r/loop", ".");  // a link back up: the walk must end
  tree.AddFifo("r/pipe");
  RecordedWorker run;
  run.Run(Listing(tree.Path("r/*"), true));

  Lines texts = run.Port.Texts();
  auto has = [&](const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  };
  EXPECT_EQ(Announced(run), Lines{"Scanning directory " + tree.Path("r/old.releases")});
  EXPECT_TRUE(has("  File : in.txt 1 Bytes"));
  EXPECT_FALSE(has("  File : inside.txt 1 Bytes"));
  int listedNames = 0;
  // Only the start of the line is compared, up to the space after the name, because the size shown
  // for a folder, link or FIFO depends on the file system.
  for (const char* name : {".cache", "old.releases", "loop", "pipe"})
    for (const std::string& text : texts)
      listedNames += text.rfind(std::string("  File : ") + name + " ", 0) == 0;
  EXPECT_EQ(listedNames, 4);
  EXPECT_EQ(texts.back(), "Found 5 file(s)");
}

TEST(Listing, NamesAreBytesAndSizesAreFull) {
  TempTree tree;
  // The byte 0xff is not valid UTF-8 and the newline would break a line in two; both must reach
  // the port unchanged.
  const std::string odd = std::string("bad\xff") + "\nname";
  tree.AddFile("n/" + odd, "xy");
  const std::string sparse = tree.AddFile("n/big");
  // 3 << 30 is 3221225472, more than a signed 32-bit size can hold (2147483647). Extending the
  // file by truncate leaves a hole, so the test does not write 3 GB.
  ASSERT_EQ(truncate(sparse.c_str(), 3LL << 30), 0);
  RecordedWorker run;
  run.Run(Listing(tree.Path("n/*")));
  Lines texts = run.Port.Texts();
  // Only the file lines between the header and the count are sorted, as their order is the file
  // system's.
  std::sort(texts.begin() + 1, texts.end() - 1);
  EXPECT_EQ(texts, (Lines{"<Directory> " + tree.Path("n/"), "  File : " + odd + " 2 Bytes",
                          "  File : big 3221225472 Bytes", "Found 2 file(s)"}));
}

class DateRange : public ::testing::Test {
 protected:
  // The expected dates are written the C locale's way, month/day/year, so the locale the tests run
  // in must not decide their form.
  void SetUp() override { std::setlocale(LC_TIME, "C"); }

  // A file modified at the given local time, and that time as a TDateTime.
  TDateTime AddFileAt(TempTree& tree, const std::string& name, int year, int month, int day,
                      int hour, int minute, int second) {
    // mktime reads the fields as local time and may adjust them in place, hence the named
    // variable.
    std::tm fields = testing::CalendarTime(year, month, day, hour, minute, second);
    tree.AddFile("d/" + name, "abc");
    tree.SetModifiedTime("d/" + name, std::mktime(&fields));
    return EncodeDateTime(year, month, day, hour, minute, second);
  }

  Lines RunWithRange(TempTree& tree, TDateTime start, TDateTime end) {
    SearchCriteria criteria = Listing(tree.Path("d/*"));
    criteria.UseDateTime = true;
    criteria.RangeStart = start;
    criteria.RangeEnd = end;
    RecordedWorker run;
    run.Run(criteria);
    Lines texts = run.Port.Texts();
    // A run that finds nothing gives the count line alone; begin() + 1 would then lie past end() -
    // 1, which is no valid range to sort.
    if (texts.size() > 2) std::sort(texts.begin() + 1, texts.end() - 1);
    return texts;
  }
};

TEST_F(DateRange, BoundsAreInclusiveToTheTwoSecondUnit) {
  TempTree tree;
  const TDateTime at = AddFileAt(tree, "a", 2001, 3, 5, 14, 7, 30);
  // A TDateTime counts in days of 86400 seconds, so this is two seconds and the + 1 and - 1 below
  // are whole days. The ranges that must miss the file start two seconds after it or end two
  // seconds before it.
  const TDateTime twoSeconds = 2.0 / 86400;
  const Lines listed = {"<Directory> " + tree.Path("d/"),
                        "  File : a 3 Bytes, Date 03/05/01 14:07:30", "Found 1 file(s)"};
  EXPECT_EQ(RunWithRange(tree, at, at), listed);
  EXPECT_EQ(RunWithRange(tree, at + twoSeconds, at + 1), Lines{"Found 0 file(s)"});
  EXPECT_EQ(RunWithRange(tree, at - 1, at - twoSeconds), Lines{"Found 0 file(s)"});
}

// With a time of 00:00:00 the line ends after the date, unlike the 14:07:30 shown in the test
// above.
TEST_F(DateRange, MidnightShowsTheDateAlone) {
  TempTree tree;
  const TDateTime at = AddFileAt(tree, "m", 2000, 9, 10, 0, 0, 0);
  EXPECT_EQ(RunWithRange(tree, at, at)[1], "  File : m 3 Bytes, Date 09/10/00");
}

// Which of a, b and c comes first is up to the file system, so the checks allow for both outcomes:
// a first, with two files and a subfolder of its own, or b or c first, with one file each.
TEST(Listing, StopListsTheCurrentFolderToItsEndAndEntersNoOther) {
  TempTree tree;
  tree.AddFile("s/a/one.txt", "1");
  tree.AddFile("s/a/two.txt", "2");
  tree.AddFile("s/a/deep/x.txt", "x");
  tree.AddFile("s/b/y.txt", "y");
  tree.AddFile("s/c/z.txt", "z");
  RecordedWorker run;
  // Esc while the first file of the first folder is written.
  bool stopped = false;
  // The request is made from inside the port's callback, so it arrives in the middle of a folder;
  // the flag keeps it to one request.
  run.Port.OnLine = [&](const testing::RecordedLine& line) {
    if (!stopped && line.Text.rfind("  File : ", 0) == 0) {
      run.Worker.RequestStop();
      stopped = true;
    }
  };
  run.Run(Listing(tree.Path("s/*.txt"), true));

  const Lines texts = run.Port.Texts();
  ASSERT_GE(texts.size(), 4u);
  // The folder under way is listed to its end (a holds two files), then
  // every folder still to visit at each level is announced and none listed.
  const bool aFirst = texts[0] == "<Directory> " + tree.Path("s/a/");
  // With a first: header, two files, the halt line and the count make 5. With b or c first there
  // is one file, so 4. Taking away the three lines that are not files gives the expected count.
  EXPECT_EQ(texts.size(), aFirst ? 5u : 4u);
  EXPECT_EQ(texts[texts.size() - 2], "Process halted by user");
  EXPECT_EQ(texts.back(), "Found " + std::to_string(texts.size() - 3) + " file(s)");
  // With a first, a, deep, b and c are announced. Otherwise a is announced but not read, so deep
  // stays unknown and only three names appear.
  EXPECT_EQ(Announced(run).size(), aFirst ? 4u : 3u);
}

// The same worker runs twice and only the port's record is cleared between. A count carried over
// would read 2, and a remembered folder would suppress the second header.
TEST(Listing, TwoRunsInARowEachWriteTheHeaderAndCountAfresh) {
  TempTree tree;
  tree.AddFile("t/a.txt", "a");
  RecordedWorker run;
  const Lines expected = {"<Directory> " + tree.Path("t/"), "  File : a.txt 1 Bytes",
                          "Found 1 file(s)"};
  run.Run(Listing(tree.Path("t/*")));
  EXPECT_EQ(run.Port.Texts(), expected);
  run.Port.Clear();
  run.Run(Listing(tree.Path("t/*")));
  EXPECT_EQ(run.Port.Texts(), expected);
}

TEST(Listing, UnreadableFolderIsAnnouncedAndContributesNothing) {
  TempTree tree;
  tree.AddFile("u/locked/secret.txt", "s");
  tree.AddFile("u/open/fine.txt", "f");
  // The refusal comes from the folder source, not from permission bits, which would not stop a
  // test run as root. It is declared before the run, which holds a pointer to it, and so outlives
  // it.
  RefusingFolders folders("locked");
  RecordedWorker run;
  run.Worker.Folders = &folders;
  run.Run(Listing(tree.Path("u/*.txt"), true));
  EXPECT_EQ(Announced(run).size(), 2u);
  EXPECT_EQ(run.Port.Texts().back(), "Found 1 file(s)");
  EXPECT_TRUE(run.Port.Errors.empty());
  // The refusal is reported as an open failure with its path and errno, apart from Errors, and the
  // walk goes on to the other folder.
  EXPECT_EQ(run.Port.OpenFailures,
            (std::vector<std::pair<std::string, int>>{{tree.Path("u/locked"), EACCES}}));
}

}  // namespace
}  // namespace quarrix
