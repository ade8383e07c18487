// SPDX-License-Identifier: GPL-3.0-or-later
// The walk's options through whole runs: hidden folders, folders skipped by
// mask (never opened, by the search or by its read-ahead), the size range at
// its bounds, names to include and exclude, for a listing and a text search
// alike; and the counts of what each run passed over.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/search_criteria.h"
#include "engine/walk/passed_over.h"
#include "tests/support/open_watch.h"
#include "tests/support/recording_port.h"
#include "tests/support/refusing_folders.h"
#include "tests/support/temp_tree.h"

namespace quarrix {
namespace {

using testing::OpenWatch;
using testing::RecordedLine;
using testing::RecordedWorker;
using testing::RefusingFolders;

SearchCriteria Criteria(const TempTree& tree, std::string text = {}) {
  SearchCriteria criteria;
  criteria.FileSpec = tree.Path("*");
  criteria.SearchText = std::move(text);
  criteria.SearchSubDirs = true;
  return criteria;
}

// The text files the run showed, relative to the tree, and its last line.
struct Shown {
  std::set<std::string> Files;
  std::string Summary;
};

Shown RunSearch(const TempTree& tree, const SearchCriteria& criteria) {
  RecordedWorker run;
  EXPECT_TRUE(run.Run(criteria));
  Shown shown;
  for (const RecordedLine& line : run.Port.Lines) {
    // A listing shows the folders too; the files tell where the walk went.
    if (line.Kind == LineKind::FileLine && line.Origin.Path->ends_with(".txt")) {
      shown.Files.insert(line.Origin.Path->substr(tree.Root().size() + 1));
    }
  }
  if (!run.Port.Lines.empty()) shown.Summary = run.Port.Lines.back().Text;
  return shown;
}

TEST(WalkOptions, HiddenAndSkippedFolders) {
  TempTree tree;
  for (const char* file : {"a/f.txt", ".git/f.txt", "a/.cache/f.txt", "node_modules/f.txt",
                           "a/node_modules/f.txt", "build/f.txt", "builder/f.txt", ".hidden.txt"}) {
    tree.AddFile(file, "needle\n");
  }
  struct Case {
    bool hidden;
    std::vector<std::string> skip;
    std::set<std::string> files;
  };
  const Case cases[] = {
      {false,
       {},
       {"a/f.txt", "node_modules/f.txt", "a/node_modules/f.txt", "build/f.txt", "builder/f.txt",
        ".hidden.txt"}},
      {true,
       {},
       {"a/f.txt", ".git/f.txt", "a/.cache/f.txt", "node_modules/f.txt", "a/node_modules/f.txt",
        "build/f.txt", "builder/f.txt", ".hidden.txt"}},
      {true,
       {".git", "node_modules", "build"},
       {"a/f.txt", "a/.cache/f.txt", "builder/f.txt", ".hidden.txt"}},
      {false, {"BUILD*", "n?de_*"}, {"a/f.txt", ".hidden.txt"}},
      {true,
       {".*"},
       {"a/f.txt", "node_modules/f.txt", "a/node_modules/f.txt", "build/f.txt", "builder/f.txt",
        ".hidden.txt"}},
  };
  for (const bool text : {false, true}) {
    for (const Case& c : cases) {
      SearchCriteria criteria = Criteria(tree, text ? "needle" : "");
      criteria.HiddenFolders = c.hidden;
      criteria.SkipFolders = c.skip;
      const Shown shown = RunSearch(tree, criteria);
      EXPECT_EQ(shown.Files, c.files) << "text " << text << ", hidden " << c.hidden << ", skip "
                                      << (c.skip.empty() ? "" : c.skip.front());
    }
  }
}

// Neither the search nor its read-ahead (of folders for a listing, of files
// for a text search) opens a folder it skips.
TEST(WalkOptions, ASkippedFolderIsNeverOpened) {
  TempTree tree;
  for (int i = 0; i < 40; ++i) {
    tree.AddFile("a" + std::to_string(i) + "/f.txt", "needle\n");
    tree.AddFile("skipped/s" + std::to_string(i) + "/f.txt", "needle\n");
  }
  for (const bool text : {false, true}) {
    OpenWatch watch(tree.Root());
    SearchCriteria criteria = Criteria(tree, text ? "needle" : "");
    criteria.SkipFolders = {"skip*"};
    const Shown shown = RunSearch(tree, criteria);
    EXPECT_EQ(shown.Files.size(), 40u);
    const std::set<std::string> opened = watch.Opened();
    EXPECT_EQ(opened.count("skipped"), 0u) << "text " << text;
    EXPECT_EQ(opened.count("a0"), 1u) << "the watch should see what is opened";
  }
}

TEST(WalkOptions, SizeRangeAtItsBounds) {
  TempTree tree;
  for (const int size : {0, 99, 100, 101, 199, 200, 201}) {
    tree.AddFile("s" + std::to_string(size) + ".txt",
                 std::string(static_cast<std::size_t>(size), 'x'));
  }
  tree.AddDir("folder");
  struct Case {
    std::optional<std::int64_t> min, max;
    std::set<std::string> files;
  };
  const Case cases[] = {
      {100, 200, {"s100.txt", "s101.txt", "s199.txt", "s200.txt"}},
      {100, std::nullopt, {"s100.txt", "s101.txt", "s199.txt", "s200.txt", "s201.txt"}},
      {std::nullopt, 99, {"s0.txt", "s99.txt"}},
      {0, 0, {"s0.txt"}},
      {150, 120, {}},
  };
  for (const Case& c : cases) {
    SearchCriteria criteria = Criteria(tree);
    criteria.MinSize = c.min;
    criteria.MaxSize = c.max;
    const Shown listed = RunSearch(tree, criteria);
    EXPECT_EQ(listed.Files, c.files);
    EXPECT_EQ(listed.Summary, "Found " + std::to_string(c.files.size()) + " file(s)");

    // A text search counts what it examines: only files within the range.
    criteria.SearchText = "x";
    const Shown searched = RunSearch(tree, criteria);
    std::set<std::string> withText = c.files;
    withText.erase("s0.txt");
    EXPECT_EQ(searched.Files, withText);
    EXPECT_EQ(searched.Summary, "Found " + std::to_string(c.files.size()) + " file(s)");
  }
}

// The entries a run showed a file line for, relative to the tree.
std::set<std::string> FileLines(const TempTree& tree, const RecordedWorker& run) {
  std::set<std::string> files;
  for (const RecordedLine& line : run.Port.Lines) {
    if (line.Kind == LineKind::FileLine) {
      files.insert(line.Origin.Path->substr(tree.Root().size() + 1));
    }
  }
  return files;
}

TEST(WalkOptions, NamesToIncludeAndExclude) {
  TempTree tree;
  for (const char* file : {"a.c", "a.h", "test_a.c", "sub/b.c", "sub/b.txt", "inc.c/x.h"}) {
    tree.AddFile(file, "needle\n");
  }
  struct Case {
    std::vector<std::string> include, exclude;
    std::set<std::string> files;  // a listing's; a text search shows no folder
  };
  const Case cases[] = {
      {{"*.c"}, {}, {"a.c", "test_a.c", "sub/b.c", "inc.c"}},
      {{"*.C"}, {}, {"a.c", "test_a.c", "sub/b.c", "inc.c"}},  // as the name mask: any case
      {{}, {"*.h"}, {"a.c", "test_a.c", "sub", "sub/b.c", "sub/b.txt", "inc.c"}},
      {{"*.c", "*.h"}, {"test_*"}, {"a.c", "a.h", "sub/b.c", "inc.c", "inc.c/x.h"}},
      {{}, {"*"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.include) + " " + ::testing::PrintToString(c.exclude));
    for (const bool text : {false, true}) {
      SearchCriteria criteria = Criteria(tree, text ? "needle" : "");
      criteria.IncludeNames = c.include;
      criteria.ExcludeNames = c.exclude;
      RecordedWorker run;
      ASSERT_TRUE(run.Run(criteria));
      std::set<std::string> expected = c.files;
      if (text) {
        expected.erase("sub");
        expected.erase("inc.c");
      }
      EXPECT_EQ(FileLines(tree, run), expected) << "text " << text;
    }
  }
}

// Each reason counted where the walk passes something over, once a run,
// right after the count line; what the options let in is not counted.
TEST(WalkOptions, WhatWasPassedOverIsCountedByReason) {
  TempTree tree;
  for (const char* file : {"a/f.txt", "a/.git/f.txt", ".cache/f.txt", "node_modules/f.txt",
                           "locked/f.txt", "big.txt"}) {
    tree.AddFile(file, "needle\n");
  }
  tree.AddFile("huge.txt", std::string(5000, 'x'));
  tree.AddSymlink("to-a", "a");
  tree.AddSymlink("a/up", "..");
  tree.AddSymlink("to-file.txt", "big.txt");
  tree.AddFifo("a/pipe.txt");
  using R = PassedOver;
  struct Case {
    const char* name;
    std::string text;
    bool hidden;
    std::vector<std::string> skip;
    std::optional<std::int64_t> maxSize;
    std::vector<std::pair<PassedOver, std::uint64_t>> counts;  // the others are 0
  };
  const Case cases[] = {
      {"listing",
       "",
       false,
       {"node_*"},
       {},
       {{R::HiddenFolder, 2}, {R::SkippedFolder, 1}, {R::FolderLink, 2}, {R::Unreadable, 1}}},
      {"text search",
       "needle",
       false,
       {"node_*"},
       {},
       {{R::HiddenFolder, 2},
        {R::SkippedFolder, 1},
        {R::FolderLink, 2},
        {R::SpecialFile, 1},
        {R::Unreadable, 1}}},
      {"hidden folders entered",
       "needle",
       true,
       {},
       {},
       {{R::FolderLink, 2}, {R::SpecialFile, 1}, {R::Unreadable, 1}}},
      // Folders, links to them and the FIFO are outside a size range too (six
      // at the top, three in a/): a text search never comes to open them.
      {"size range",
       "needle",
       true,
       {},
       100,
       {{R::FolderLink, 2}, {R::OutsideSizeRange, 9}, {R::Unreadable, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SearchCriteria criteria = Criteria(tree, c.text);
    criteria.HiddenFolders = c.hidden;
    criteria.SkipFolders = c.skip;
    criteria.MaxSize = c.maxSize;
    RefusingFolders folders("locked");
    RecordedWorker run;
    run.Worker.Folders = &folders;
    ASSERT_TRUE(run.Run(criteria));
    ASSERT_EQ(run.Port.PassedOverReports.size(), 1u);
    EXPECT_EQ(run.Port.PassedOverReports[0].first, run.Port.Lines.size());
    EXPECT_EQ(run.Port.Lines.back().Kind, LineKind::Summary);
    PassedOverCounts expected;
    for (const auto& [reason, count] : c.counts) {
      expected.ByReason[static_cast<std::size_t>(reason)] = count;
    }
    EXPECT_EQ(run.Port.PassedOverReports[0].second.ByReason, expected.ByReason);
    EXPECT_EQ(run.Worker.PassedOverSoFar().ByReason, expected.ByReason);
  }
  // Without subfolders no folder is passed over: none would be entered.
  SearchCriteria criteria = Criteria(tree, "needle");
  criteria.SearchSubDirs = false;
  RecordedWorker run;
  ASSERT_TRUE(run.Run(criteria));
  ASSERT_EQ(run.Port.PassedOverReports.size(), 1u);
  EXPECT_EQ(run.Port.PassedOverReports[0].second.Total(), 0u);
}

}  // namespace
}  // namespace quarrix
