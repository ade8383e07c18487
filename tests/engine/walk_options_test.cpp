// SPDX-License-Identifier: GPL-3.0-or-later
// The walk's options through whole runs: hidden folders, folders skipped by
// mask (never opened, by the search or by its read-ahead), and the size
// range at its bounds, for a listing and a text search alike.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/search_criteria.h"
#include "tests/support/open_watch.h"
#include "tests/support/recording_port.h"
#include "tests/support/temp_tree.h"

namespace quarrix {
namespace {

using testing::OpenWatch;
using testing::RecordedLine;
using testing::RecordedWorker;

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

}  // namespace
}  // namespace quarrix
