// SPDX-License-Identifier: GPL-3.0-or-later
// The worker's life: runs, stop and quit requests, the close handshake,
// failures, several workers, and wakes that must never be lost.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <dirent.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/date_time.h"
#include "engine/hand_over/park_gate.h"
#include "tests/support/fifo_writer.h"
#include "tests/support/hung_call.h"
#include "tests/support/open_watch.h"
#include "tests/support/recording_port.h"
#include "tests/support/temp_tree.h"

namespace quarrix {
namespace {

using testing::FifoWriter;
using testing::OpenWatch;
using testing::RecordedLine;
using testing::RecordedWorker;
using Lines = std::vector<std::string>;

SearchCriteria Criteria(std::string spec, std::string text = {}, bool subDirs = true) {
  SearchCriteria criteria;
  criteria.FileSpec = std::move(spec);
  criteria.SearchText = std::move(text);
  criteria.SearchSubDirs = subDirs;
  return criteria;
}

// A tree big enough that a run is still going when the test acts on it.
void AddManyFiles(TempTree& tree, const std::string& folder, int folders, int filesPerFolder) {
  for (int f = 0; f < folders; ++f)
    for (int i = 0; i < filesPerFolder; ++i)
      tree.AddFile(folder + "/d" + std::to_string(f) + "/f" + std::to_string(i) + ".txt",
                   "needle\n");
}

int ThreadsOfThisProcess() {
  int threads = 0;
  if (DIR* tasks = opendir("/proc/self/task")) {
    while (dirent* entry = readdir(tasks)) threads += entry->d_name[0] != '.';
    closedir(tasks);
  }
  return threads;
}

// What this process has read so far, whatever the source: a counter of the
// work done, where a clock would measure only how busy the machine is.
std::int64_t BytesReadByThisProcess() {
  std::ifstream io("/proc/self/io");
  std::string key;
  std::int64_t value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return -1;
}

TEST(Worker, TextSearchCountsEveryExaminedEntryAndEndsInNavy) {
  TempTree tree;
  std::string text;
  for (int line = 1; line <= 20; ++line)
    text += (line == 7 ? "the Needle here" : "line " + std::to_string(line)) + "\n";
  tree.AddFile("w/match.txt", text);
  tree.AddFile("w/miss.txt", "nothing\n");
  tree.AddDir("w/sub.txt");  // a folder matching the mask counts, and shows nothing
  RecordedWorker run;
  run.Run(Criteria(tree.Path("w/*.txt"), "NEEDLE", false));

  const Lines expected = {
      "black 10|  File : match.txt " + std::to_string(text.size()) + " Bytes",
      "navy|\t--- BEGIN Line 7",
      "black|\t\tline 3",
      "black|\t\tline 4",
      "black|\t\tline 5",
      "black|\t\tline 6",
      "blue|\t\tthe Needle here",
      "black|\t\tline 8",
      "black|\t\tline 9",
      "black|\t\tline 10",
      "black|\t\tline 11",
      "navy|\t--- END",
      "navy|Found 3 file(s)",
  };
  EXPECT_EQ(run.Port.StyledTexts(), expected);
}

// Each line tells what it is and which file or folder it names; every line
// about one file shares one path, so that no line costs a copy of it.
TEST(Worker, EveryLineCarriesItsKindAndOrigin) {
  TempTree tree;
  tree.AddFile("o/a/same.txt", "x\nneedle one\nneedle two\n");
  const auto describe = [](const RecordedLine& line) {
    const std::string path = line.Origin.Path ? *line.Origin.Path : "-";
    return std::to_string(static_cast<int>(line.Kind)) + " " + path + ":" +
           std::to_string(line.Origin.LineNumber);
  };
  const auto kind = [](LineKind k) { return std::to_string(static_cast<int>(k)) + " "; };

  RecordedWorker listing;
  listing.Run(Criteria(tree.Path("o/a/*.txt")));
  Lines described;
  for (const RecordedLine& line : listing.Port.Lines) described.push_back(describe(line));
  EXPECT_EQ(described, (Lines{kind(LineKind::DirectoryHeader) + tree.Path("o/a") + ":0",
                              kind(LineKind::FileLine) + tree.Path("o/a/same.txt") + ":0",
                              kind(LineKind::Summary) + "-:0"}));

  RecordedWorker search;
  search.Run(Criteria(tree.Path("o/a/*.txt"), "needle"));
  const std::string a = tree.Path("o/a/same.txt");
  described.clear();
  for (const RecordedLine& line : search.Port.Lines) described.push_back(describe(line));
  EXPECT_EQ(described,
            (Lines{kind(LineKind::FileLine) + a + ":0", kind(LineKind::FrameBegin) + a + ":2",
                   kind(LineKind::ContextLine) + a + ":1", kind(LineKind::MatchLine) + a + ":2",
                   kind(LineKind::MatchLine) + a + ":3", kind(LineKind::FrameEnd) + a + ":2",
                   kind(LineKind::Summary) + "-:0"}));
  for (std::size_t i = 1; i + 1 < search.Port.Lines.size(); ++i)
    EXPECT_EQ(search.Port.Lines[i].Origin.Path, search.Port.Lines[0].Origin.Path) << i;
}

// Frame lines carry both numbers to the port: the frame's, which counts each
// piece of a long line, and the file's own, which counts line feeds; and a
// frame shows the lines around its match that the criteria ask for.
TEST(Worker, FrameLinesCarryTheFramesNumberAndTheFilesWithTheContextAsked) {
  const std::string a599(599, 'a');
  // Pieces: 1 x, 2 and 3 the long line, 4 needle, 5 y, 6 needle; lines 1 to 5.
  const std::string contents = "x\n" + a599 + "tail\nneedle\ny\nneedle\n";
  const auto describe = [](const RecordedLine& line) {
    const char* kind = line.Kind == LineKind::FrameBegin    ? "begin "
                       : line.Kind == LineKind::FrameEnd    ? "end "
                       : line.Kind == LineKind::MatchLine   ? "match "
                       : line.Kind == LineKind::ContextLine ? "context "
                                                            : "other ";
    std::string text = line.Origin.LineTextAt == LineOrigin::kNowhere
                           ? std::string()
                           : " " + line.Text.substr(line.Origin.LineTextAt, 8);
    return kind + std::to_string(line.Origin.LineNumber) + "/" +
           std::to_string(line.Origin.FileLineNumber) + text;
  };
  const struct {
    std::size_t before, after;
    Lines expected;
  } cases[] = {
      {4,
       4,
       {"begin 4/3", "context 1/1 x", "context 2/2 aaaaaaaa", "context 3/2 tail",
        "match 4/3 needle", "context 5/4 y", "match 6/5 needle", "end 4/3"}},
      {1,
       0,
       {"begin 4/3", "context 3/2 tail", "match 4/3 needle", "end 4/3", "begin 6/5",
        "context 5/4 y", "match 6/5 needle", "end 6/5"}},
      {0,
       1,
       {"begin 4/3", "match 4/3 needle", "context 5/4 y", "end 4/3", "begin 6/5",
        "match 6/5 needle", "end 6/5"}},
      {3,
       0,
       {"begin 4/3", "context 1/1 x", "context 2/2 aaaaaaaa", "context 3/2 tail",
        "match 4/3 needle", "end 4/3", "begin 6/5", "context 3/2 tail", "context 4/3 needle",
        "context 5/4 y", "match 6/5 needle", "end 6/5"}},
  };
  TempTree tree;
  tree.AddFile("n/long.txt", contents);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.before) + " before, " + std::to_string(c.after) + " after");
    SearchCriteria criteria = Criteria(tree.Path("n/*.txt"), "needle", false);
    criteria.Matching.LinesBefore = c.before;
    criteria.Matching.LinesAfter = c.after;
    RecordedWorker run;
    run.Worker.LookAheadHelpers = 0;
    run.Run(criteria);
    Lines described;
    for (const RecordedLine& line : run.Port.Lines) {
      if (IsFrameLine(line.Kind)) described.push_back(describe(line));
    }
    EXPECT_EQ(described, c.expected);
  }
}

// Each line carries what its text shows, so that a front end reads it from
// the origin and never out of the text: names that hold the very words of a
// line's layout, a tab, or a frame's indent must not mislead it.
TEST(Worker, EveryLineCarriesTheFactsItsTextShows) {
  TempTree tree;
  const std::time_t old = 1'000'000'000, recent = 1'600'000'001;  // an odd second
  const struct {
    std::string name;
    std::string contents;
    std::time_t modified;
  } files[] = {
      {"plain.txt", "needle\n", recent},
      {"a, Date 01-01-70 x.txt", "\t\tneedle indented\n", old},
      {"tab\there.txt", "a  File : needle\n", recent},
  };
  for (const auto& file : files) {
    tree.AddFile("f/" + file.name, file.contents);
    tree.SetModifiedTime("f/" + file.name, file.modified);
  }
  tree.AddSymlink("f/link.txt", "plain.txt");  // the target's size and time
  tree.AddSymlink("f/dangling.txt", "nowhere");
  const auto localFields = [](std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    return FileTimeFields{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                          local.tm_hour,        local.tm_min,     local.tm_sec & ~1};
  };
  const auto sameFields = [](const FileTimeFields& a, const FileTimeFields& b) {
    return a.Year == b.Year && a.Month == b.Month && a.Day == b.Day && a.Hour == b.Hour &&
           a.Minute == b.Minute && a.Second == b.Second;
  };
  struct stat dangling {};
  ASSERT_EQ(lstat(tree.Path("f/dangling.txt").c_str(), &dangling), 0);
  const auto expectedEntry = [&](const std::string& name) -> std::pair<std::int64_t, std::time_t> {
    if (name == "link.txt") return {7, recent};
    if (name == "dangling.txt") return {dangling.st_size, dangling.st_mtime};
    for (const auto& file : files)
      if (file.name == name)
        return {static_cast<std::int64_t>(file.contents.size()), file.modified};
    return {-1, 0};
  };

  SearchCriteria listing = Criteria(tree.Path("f/*.txt"), {}, false);
  listing.UseDateTime = true;
  listing.RangeStart = EncodeDateTime(1990, 1, 1, 0, 0, 0);
  listing.RangeEnd = EncodeDateTime(2100, 1, 1, 0, 0, 0);
  RecordedWorker list;
  list.Run(listing);
  ASSERT_EQ(list.Port.Lines.size(), 1 + 5 + 1u);
  const RecordedLine& header = list.Port.Lines[0];
  EXPECT_EQ(header.Text.substr(header.Origin.NameAt), "f/");
  for (std::size_t i = 1; i <= 5; ++i) {
    const RecordedLine& line = list.Port.Lines[i];
    const LineOrigin& origin = line.Origin;
    const std::string name = origin.Path->substr(origin.Path->rfind('/') + 1);
    SCOPED_TRACE(line.Text);
    const auto [size, modified] = expectedEntry(name);
    EXPECT_EQ(line.Text.substr(origin.NameAt, name.size()), name);
    EXPECT_EQ(origin.Size, size);
    ASSERT_TRUE(origin.Modified.has_value());
    EXPECT_TRUE(sameFields(*origin.Modified, localFields(modified)));
    EXPECT_EQ(line.Text.substr(0, origin.DateAt),
              "  File : " + name + " " + std::to_string(size) + " Bytes, Date ");
    EXPECT_EQ(line.Text.substr(origin.DateAt), DateTimeText(FileTimeToDateTime(*origin.Modified)));
    EXPECT_EQ(origin.LineTextAt, LineOrigin::kNowhere);
  }

  RecordedWorker search;
  search.Run(Criteria(tree.Path("f/*.txt"), "needle", false));
  std::set<std::string> frameTexts;
  for (const RecordedLine& line : search.Port.Lines) {
    const LineOrigin& origin = line.Origin;
    SCOPED_TRACE(line.Text);
    if (line.Kind == LineKind::FileLine) {
      const std::string name = origin.Path->substr(origin.Path->rfind('/') + 1);
      EXPECT_EQ(line.Text.substr(origin.NameAt, name.size()), name);
      const auto [size, modified] = expectedEntry(name);
      EXPECT_EQ(origin.Size, size);
      ASSERT_TRUE(origin.Modified.has_value()) << "the opened file's time";
      EXPECT_TRUE(sameFields(*origin.Modified, localFields(modified)));
      EXPECT_EQ(origin.DateAt, LineOrigin::kNowhere);
    } else if (line.Kind == LineKind::MatchLine || line.Kind == LineKind::ContextLine) {
      ASSERT_LE(origin.LineTextAt, line.Text.size());
      frameTexts.insert(line.Text.substr(origin.LineTextAt));
      EXPECT_EQ(origin.NameAt, LineOrigin::kNowhere);
    } else {
      EXPECT_EQ(origin.LineTextAt, LineOrigin::kNowhere);
    }
  }
  EXPECT_EQ(frameTexts,
            (std::set<std::string>{"needle", "\t\tneedle indented", "a  File : needle"}));
}

// What could not be opened reaches the port as any other effect does: on
// the thread serving the hand-overs, in walk order among the lines.
TEST(Worker, WhatCannotBeOpenedIsToldThroughThePort) {
  TempTree tree;
  tree.AddFile("f/a.txt", "needle\n");
  // Listed as a file, but does not open: a name too long to follow.
  tree.AddSymlink("f/gone.txt", std::string(300, 'x'));
  tree.AddFifo("f/pipe.txt");  // not a file to search: no failure
  // Links that lead nowhere have nothing to search either: no failure.
  tree.AddSymlink("f/dangling.txt", "nowhere");
  tree.AddSymlink("f/loop.txt", "loop.txt");
  RecordedWorker run;
  const std::thread::id serving = std::this_thread::get_id();
  std::vector<Lines> linesBefore;
  run.Port.OnReport = [&] {
    EXPECT_EQ(std::this_thread::get_id(), serving);
    linesBefore.push_back(run.Port.Texts());
  };

  run.Run(Criteria(tree.Path("f/*.txt"), "needle"));
  using Failures = std::vector<std::pair<std::string, int>>;
  EXPECT_EQ(run.Port.OpenFailures, (Failures{{tree.Path("f/gone.txt"), ENAMETOOLONG}}));
  ASSERT_EQ(linesBefore.size(), 1u);
  // Everything the walk met before the link came before the report.
  const Lines all = run.Port.Texts();
  EXPECT_EQ(linesBefore[0], Lines(all.begin(), all.begin() + linesBefore[0].size()));

  run.Port.Clear();
  run.Run(Criteria(tree.Path("missing/*.txt")));
  EXPECT_EQ(run.Port.OpenFailures, (Failures{{tree.Path("missing"), ENOENT}}));
  EXPECT_EQ(run.Port.Texts().back(), "Found 0 file(s)");
}

// The text search opens only regular files, and learns what an entry is
// before it opens anything: a FIFO's waiting writer keeps its data, and no
// device is touched.
TEST(Worker, OpensNothingButRegularFiles) {
  TempTree tree;
  tree.AddFile("s/plain.txt", "needle\n");
  const std::string data(100000, 'x');  // more than a pipe holds
  FifoWriter writer(tree.AddFifo("s/pipe.txt"), data);
  tree.AddSymlink("s/pipe-link.txt", "pipe.txt");
  tree.AddFifo("s/lonely.txt");
  tree.AddCharDevice("s/null.txt", 1, 3);
  tree.AddCharDevice("s/zero.txt", 1, 5);  // read, it would never end
  tree.AddSymlink("s/zero-link.txt", "zero.txt");
  tree.AddSocket("s/socket.txt");
  tree.AddDir("s/folder.txt");
  OpenWatch watch(tree.Path("s"));

  RecordedWorker run;
  run.Run(Criteria(tree.Path("s/*.txt"), "needle", false));
  EXPECT_EQ(watch.Opened(), std::set<std::string>{"plain.txt"});
  const Lines texts = run.Port.Texts();
  EXPECT_EQ(texts.front(), "  File : plain.txt 7 Bytes");
  EXPECT_EQ(texts.back(), "Found 9 file(s)");  // every entry examined counts
  const std::string arrived = writer.Drain();
  EXPECT_EQ(arrived.size(), data.size()) << "the writer's data must arrive whole";
  EXPECT_TRUE(arrived == data);
  EXPECT_EQ(writer.Error(), 0);
}

// A front end writing its results into a file names it, and the search
// passes it over, under its own name and through a link alike, without
// opening it.
TEST(Worker, TheExcludedFileIsPassedOverUnopenedAndTold) {
  TempTree tree;
  tree.AddFile("x/a.txt", "needle\n");
  const std::string out = tree.AddFile("x/out.txt", "needle\n");
  tree.AddSymlink("x/out-link.txt", "out.txt");
  struct stat status {};
  ASSERT_EQ(stat(out.c_str(), &status), 0);
  OpenWatch watch(tree.Path("x"));

  RecordedWorker run;
  run.Worker.ExcludedFile = FileIdentity{status.st_dev, status.st_ino};
  run.Run(Criteria(tree.Path("x/*.txt"), "needle", false));
  Lines passedOver = run.Port.PassedOver;
  std::sort(passedOver.begin(), passedOver.end());
  EXPECT_EQ(passedOver, (Lines{tree.Path("x/out-link.txt"), out}));
  EXPECT_EQ(watch.Opened(), std::set<std::string>{"a.txt"});
  const Lines texts = run.Port.Texts();
  EXPECT_EQ(texts.front(), "  File : a.txt 7 Bytes");
  EXPECT_EQ(texts.back(), "Found 3 file(s)");
}

TEST(Worker, EscWhileIdleDoesNotStopTheNextRun) {
  TempTree tree;
  tree.AddFile("e/a.txt", "a");
  RecordedWorker run;
  run.Worker.RequestStop();
  run.Run(Criteria(tree.Path("e/*")));
  EXPECT_EQ(run.Port.Texts().back(), "Found 1 file(s)");
  EXPECT_EQ(run.Port.Texts().size(), 3u);
}

TEST(Worker, StartWhileBusyIsRefusedAndChangesNothing) {
  TempTree tree;
  tree.AddFile("b/a.txt", "a");
  RecordedWorker run;
  ASSERT_TRUE(run.Worker.StartSearch(Criteria(tree.Path("b/*"))));
  EXPECT_FALSE(run.Worker.StartSearch(Criteria(tree.Path("elsewhere/*"))));
  EXPECT_EQ(run.Worker.FileSpec, tree.Path("b/*"));
  run.Worker.ServeUntilIdle();
  EXPECT_EQ(run.Port.Texts().back(), "Found 1 file(s)");
}

TEST(Worker, CloseDuringARunWritesTheSummaryThenEndsTheThread) {
  TempTree tree;
  AddManyFiles(tree, "c", 40, 20);
  auto run = std::make_unique<RecordedWorker>();
  ASSERT_TRUE(run->Worker.StartSearch(Criteria(tree.Path("c/*.txt"))));
  run->Worker.Hand().ServeUntil([&] { return run->Port.Lines.size() >= 5; });
  run->Worker.CloseFromWindow();

  const Lines texts = run->Port.Texts();
  ASSERT_GE(texts.size(), 7u);
  EXPECT_EQ(texts[texts.size() - 2], "Process halted by user");
  EXPECT_EQ(texts.back().rfind("Found ", 0), 0u);
  EXPECT_LT(texts.size(), 40u * 21u);  // the quit request cut the run short
  EXPECT_EQ(run->Port.StatusTexts.back(), "");
  EXPECT_TRUE(run->Worker.Terminated());
  EXPECT_FALSE(run->Worker.Busy);
  EXPECT_TRUE(run->Worker.IsIdle());
}

// A long file whose frames keep the worker in it for a while: a match every
// hundred lines, the last on the file's last line.
std::string LongFileWithMatches(int lines) {
  std::string text;
  for (int i = 1; i <= lines; ++i)
    text.append(i % 100 == 0 || i == lines ? "needle " : "hay ").append(std::to_string(i)) += '\n';
  return text;
}

// Esc once lets the current file be searched to its end; a second Esc in the
// same run stops inside the file, after the frame being written, and the run
// ends at once with its summary: the rest of the file is never read.
TEST(Worker, SecondEscStopsInsideTheFile) {
  constexpr int kLines = 1'500'000;
  TempTree tree;
  const std::string text = LongFileWithMatches(kLines);
  tree.AddFile("big/log.txt", text);
  const std::string lastMatch = "\t\tneedle " + std::to_string(kLines);
  const auto fileSize = static_cast<std::int64_t>(text.size());
  for (const bool second : {false, true}) {
    SCOPED_TRACE(second ? "Esc twice" : "Esc once");
    RecordedWorker run;
    // Only the worker reads the file.
    run.Worker.LookAheadHelpers = 0;
    std::int64_t readAtStop = -1;
    std::int64_t readAtSummary = -1;
    int frameEnds = 0;
    run.Port.OnLine = [&](const RecordedLine& line) {
      if (line.Text.rfind("Found ", 0) == 0) readAtSummary = BytesReadByThisProcess();
      if (line.Kind != LineKind::FrameEnd || ++frameEnds != 3) return;
      run.Worker.RequestStop();
      if (second) run.Worker.RequestStopNow();
      readAtStop = BytesReadByThisProcess();
    };
    run.Run(Criteria(tree.Path("big/*.txt"), "needle", false));

    const Lines texts = run.Port.Texts();
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[texts.size() - 2], "Process halted by user");
    EXPECT_EQ(texts.back(), "Found 1 file(s)");
    // Every frame written is whole: the last line before the summary ends one.
    EXPECT_EQ(texts[texts.size() - 3], "\t--- END");
    const bool readToTheEnd = std::find(texts.begin(), texts.end(), lastMatch) != texts.end();
    EXPECT_EQ(readToTheEnd, !second);
    // The stop came a few hundred lines in: read to its end, the file is
    // nearly all read after it; stopped inside, at most the block under way.
    ASSERT_GE(readAtStop, 0);
    const std::int64_t readAfterStop = readAtSummary - readAtStop;
    EXPECT_EQ(readAfterStop > fileSize / 2, !second) << readAfterStop << " of " << fileSize;
    if (second) {
      EXPECT_EQ(frameEnds, 3);
      EXPECT_LT(readAfterStop, fileSize / 8) << readAfterStop << " of " << fileSize;
    }
  }
}

// The second Esc of one run does not reach into the next.
TEST(Worker, StopNowIsForgottenByTheNextRun) {
  TempTree tree;
  tree.AddFile("n/a.txt", LongFileWithMatches(1000));
  RecordedWorker run;
  run.Worker.RequestStopNow();
  run.Run(Criteria(tree.Path("n/*.txt"), "needle", false));
  const Lines texts = run.Port.Texts();
  EXPECT_EQ(texts.back(), "Found 1 file(s)");
  EXPECT_NE(std::find(texts.begin(), texts.end(), "\t\tneedle 1000"), texts.end());
  EXPECT_FALSE(run.Worker.StopNowRequested);
}

TEST(Worker, CloseBetweenWakeAndRunWaitsForTheRunToEnd) {
  TempTree tree;
  AddManyFiles(tree, "q", 20, 20);
  for (int attempt = 0; attempt < 50; ++attempt) {
    RecordedWorker run;
    ASSERT_TRUE(run.Worker.StartSearch(Criteria(tree.Path("q/*.txt"), "needle")));
    run.Worker.CloseFromWindow();  // the worker may not have begun yet
    ASSERT_FALSE(run.Port.Lines.empty());
    EXPECT_EQ(run.Port.Texts().back().rfind("Found ", 0), 0u);
    EXPECT_FALSE(run.Worker.Busy);
    EXPECT_EQ(run.Port.StatusTexts.back(), "");
  }
}

TEST(Worker, QuitInTheMiddleOfALargeFileStopsReadingIt) {
  TempTree tree;
  std::string big;
  for (int line = 0; line < 200000; ++line) big += "needle line\n";
  tree.AddFile("big/huge.txt", big);
  RecordedWorker run;
  run.Port.OnLine = [&](const RecordedLine& line) {
    if (line.Text == "\t--- END") {  // as a closing window would, mid-file
      run.Worker.StopRequested = true;
      run.Worker.QuitRequested = true;
    }
  };
  run.Run(Criteria(tree.Path("big/*"), "needle"));
  const Lines texts = run.Port.Texts();
  EXPECT_EQ(texts.size(), 1u + 7u + 2u) << "one frame, then only the summary";
  EXPECT_EQ(texts.back(), "Found 1 file(s)");
  EXPECT_TRUE(run.Worker.IsIdle());
}

TEST(Worker, AFullPaneStopsTheRunWithOneMessageAndStillShowsTheSummary) {
  TempTree tree;
  for (int i = 0; i < 10; ++i) tree.AddFile("p/f" + std::to_string(i), "x");
  RecordedWorker run;
  run.Port.Capacity = 4;
  run.Run(Criteria(tree.Path("p/*")));

  EXPECT_EQ(run.Port.Errors, Lines{"The result pane is full"});
  const Lines texts = run.Port.Texts();
  ASSERT_EQ(texts.size(), 6u);
  EXPECT_EQ(texts[4], "Process halted by user");
  EXPECT_EQ(texts[5], "Found 3 file(s)");
  // The failed file line did not leave the size raised for what follows.
  EXPECT_EQ(run.Port.Lines[5].Attributes.Size, TextAttributes{}.Size);
  EXPECT_FALSE(run.Port.BusyCursor);
}

TEST(Worker, AFailureInTheWalkIsShownOnceAndEndsTheRunAsStopped) {
  TempTree tree;
  tree.AddFile("f/a/x.txt", "x");
  tree.AddFile("f/a/deeper/y.txt", "y");
  RecordedWorker run;
  run.Port.FailOnStatus = "Scanning directory " + tree.Path("f/a/deeper");
  run.Run(Criteria(tree.Path("f/*.txt")));
  EXPECT_EQ(run.Port.Errors, Lines{"status bar failure"});
  const Lines texts = run.Port.Texts();
  EXPECT_EQ(texts[texts.size() - 2], "Process halted by user");
  EXPECT_EQ(texts.back(), "Found 1 file(s)");
}

TEST(Worker, TwoWorkersAtOnceKeepTheirOwnOutputs) {
  TempTree tree;
  AddManyFiles(tree, "one", 5, 30);
  AddManyFiles(tree, "two", 3, 30);
  RecordedWorker first;
  RecordedWorker second;
  ASSERT_TRUE(first.Worker.StartSearch(Criteria(tree.Path("one/*.txt"), "needle")));
  ASSERT_TRUE(second.Worker.StartSearch(Criteria(tree.Path("two/*.txt"), "needle")));
  while (!first.Worker.IsIdle() || !second.Worker.IsIdle()) {
    first.Worker.Hand().ServePending();
    second.Worker.Hand().ServePending();
  }
  EXPECT_EQ(first.Port.Texts().back(), "Found 150 file(s)");
  EXPECT_EQ(second.Port.Texts().back(), "Found 90 file(s)");
  for (const std::string& text : second.Port.Texts())
    EXPECT_EQ(text.find(tree.Path("one")), std::string::npos) << text;
}

TEST(Worker, ClosedWorkersLeaveNoThreadBehind) {
  TempTree tree;
  tree.AddFile("t/a", "a");
  const int before = ThreadsOfThisProcess();
  for (int i = 0; i < 1000; ++i) {
    RecordedWorker run;
    if (i % 10 == 0) run.Run(Criteria(tree.Path("t/*")));
    run.Worker.CloseFromWindow();
  }
  // A listing's read-ahead threads are not waited for: told to stop, they
  // end on their own after their worker. Threads that earlier tests left
  // to end so may still be counted in before, and go meanwhile.
  const auto hang = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (ThreadsOfThisProcess() > before && std::chrono::steady_clock::now() < hang)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_LE(ThreadsOfThisProcess(), before);
}

// A start given the moment Busy clears, while the worker is still finishing
// its run before it parks, must start a run; a close given then must end it.
TEST(Worker, NoWakeIsLostAroundThePark) {
  TempTree tree;
  tree.AddFile("s/a", "a");
  RecordedWorker run;
  constexpr int kRuns = 3000;
  for (int i = 0; i < kRuns; ++i) {
    ASSERT_TRUE(run.Worker.StartSearch(Criteria(tree.Path("s/*"))));
    run.Worker.Hand().ServeUntil([&] { return !run.Worker.Busy; });
  }
  run.Worker.ServeUntilIdle();
  int counts = 0;
  for (const std::string& text : run.Port.Texts()) counts += text == "Found 1 file(s)";
  EXPECT_EQ(counts, kRuns);

  for (int i = 0; i < 300; ++i) {
    RecordedWorker closing;
    ASSERT_TRUE(closing.Worker.StartSearch(Criteria(tree.Path("s/*"))));
    closing.Worker.Hand().ServeUntil([&] { return !closing.Worker.Busy || i % 3 == 0; });
    closing.Worker.CloseFromWindow();  // must return: the worker never stays parked
    EXPECT_TRUE(closing.Worker.IsIdle());
  }
}

// A worker held in a call that does not come back (a hung mount): the close
// gives up rather than hold its window for ever. The requests stay made, so
// once the call returns the run ends at once, and a second close then
// finishes without waiting.
TEST(Worker, CloseGivesUpOnAHungWorkerAndFinishesOnceItReturns) {
  TempTree tree;
  testing::HungCall hung;
  testing::HungFolders folders(hung);
  RecordedWorker run;
  run.Worker.Folders = &folders;
  ASSERT_TRUE(run.Worker.StartSearch(Criteria(tree.Path("missing/*.txt"))));
  run.Worker.Hand().ServeUntil([&] { return hung.Entered(); });

  EXPECT_FALSE(run.Worker.CloseFromWindow(std::chrono::milliseconds(50)));
  EXPECT_FALSE(run.Worker.IsIdle());
  hung.Release();
  run.Worker.Hand().ServeUntil([&] { return run.Worker.IsIdle(); });
  EXPECT_TRUE(run.Worker.CloseFromWindow(std::chrono::milliseconds(0)));
  EXPECT_TRUE(run.Worker.Terminated());
  EXPECT_EQ(run.Port.Texts(), (Lines{"Process halted by user", "Found 0 file(s)"}));
}

TEST(ParkGate, WakesRacingParksAreNeverLost) {
  ParkGate gate;
  constexpr int kRounds = 100000;
  std::atomic<int> parked{0};
  std::thread worker([&] {
    for (int i = 0; i < kRounds; ++i) {
      gate.Park();
      parked.fetch_add(1);
    }
  });
  for (int i = 0; i < kRounds; ++i) {
    gate.Wake();
    while (parked.load() <= i) std::this_thread::yield();
  }
  worker.join();
  EXPECT_EQ(parked.load(), kRounds);
}

}  // namespace
}  // namespace quarrix
