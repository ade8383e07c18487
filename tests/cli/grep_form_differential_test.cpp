// SPDX-License-Identifier: GPL-3.0-or-later
// --format=grep and -l against GNU grep on random trees of ASCII text (the
// search folds ASCII letters only, and grep's folding of other letters
// depends on the locale).
//
// grep -C4 (or -A A -B B) merges overlapping groups; quarrix-find shows each
// frame whole and never merges, as its man page says:
// - a line that holds the text within the A lines after a frame's match is
//   shown in that frame and opens no frame of its own, so the lines after it
//   that only it would have brought in are not shown;
// - a frame's lines before its match are the B read last, so they may repeat
//   lines of the frame before, and a line shown there counts as context even
//   when it holds the text (it was shown as a match before).
// So the comparison is exact modulo those rules: from grep's matches follow
// the frames quarrix-find must open; every line from B lines before to A
// lines after their matches must be shown with grep's text and grep's match
// marker (a match when any of its showings is one), no other line may be
// shown (the lines a frame shows from further back were shown by an earlier
// frame), a line shown twice must read the same, and "--" must stand between
// the frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <tuple>

#include "tests/cli/program_run.h"
#include "tests/support/temp_tree.h"

namespace quarrix::testing {
namespace {

constexpr const char* kNeedle = "Needle";

// How many lines a frame shows before and after its match.
struct Context {
  int Before = 4;
  int After = 4;
};

// Many files, and files dense with matches so that frames come close
// together, cover each other and follow each other at every distance. With
// longLines, lines of up to 2000 characters that never hold the text.
void FillRandomTree(TempTree& tree, unsigned seed, bool longLines = false) {
  std::mt19937 random(seed);
  const std::vector<std::string> words = {
      "hay", "stack", "NEEDLE", "needles", "nEeDlE",  "need", "le",  "pin", "\t",
      "x",   "straw", "needl",  "eedle",   "Needle.", "--",   "a:b", "1-2", ""};
  const std::vector<std::string> folders = {"", "a/", "a/b/", "a/b/c/", "d e/", "d e/f-g/", "x:y/"};
  for (int file = 0; file < 120; ++file) {
    const std::string folder = folders[random() % folders.size()];
    std::string name = "f" + std::to_string(file) + (file % 3 == 0 ? ".TXT" : ".txt");
    if (file % 13 == 0) name = "." + name;
    if (file % 17 == 0) name = "with space-" + name;
    const int density = 2 + static_cast<int>(random() % 20);  // one line in density holds words
    std::string contents;
    const int lines = static_cast<int>(random() % 80);
    for (int line = 0; line < lines; ++line) {
      if (longLines && random() % 6 == 0) {
        contents += std::string(500 + random() % 1500, "xyz"[random() % 3]);
      } else if (static_cast<int>(random() % density) == 0) {
        const int wordsInLine = 1 + static_cast<int>(random() % 8);
        for (int w = 0; w < wordsInLine; ++w) contents += words[random() % words.size()] + " ";
      } else {
        contents += "plain line " + std::to_string(line);
      }
      contents += "\n";
    }
    if (file % 5 == 0 && !contents.empty()) contents.pop_back();  // no final line feed
    tree.AddFile(folder + name, contents);
  }
  for (const std::string& folder : folders) tree.AddDir(folder);
}

using LineKey = std::pair<std::string, int>;  // path, line number
struct ShownLine {
  std::string Text;
  bool Match = false;
};

struct GrepOutput {
  std::map<LineKey, ShownLine> Lines;
  std::map<std::string, std::vector<int>> Matches;  // per path, in order
  int Separators = 0;                               // "--" lines
  std::vector<std::string> Problems;
};

// Reads path NUL number (':' or '-') text lines and "--" lines, as both
// grep -Z and quarrix-find -0 write them.
GrepOutput ParseNulSeparated(const std::string& output) {
  GrepOutput parsed;
  std::istringstream stream(output);
  for (std::string line; std::getline(stream, line);) {
    if (line == "--") {
      ++parsed.Separators;
      continue;
    }
    const std::size_t nul = line.find('\0');
    const std::size_t separator = line.find_first_of(":-", nul);
    if (nul == std::string::npos || separator == std::string::npos) {
      parsed.Problems.push_back("unreadable line: " + line);
      continue;
    }
    const LineKey key{line.substr(0, nul), std::stoi(line.substr(nul + 1, separator - nul - 1))};
    const std::string text = line.substr(separator + 1);
    const bool match = line[separator] == ':';
    auto [entry, fresh] = parsed.Lines.try_emplace(key, ShownLine{text, match});
    if (!fresh && entry->second.Text != text) {
      parsed.Problems.push_back(key.first + ":" + std::to_string(key.second) + " reads two ways");
    }
    entry->second.Match |= match;
    if (match) parsed.Matches[key.first].push_back(key.second);
  }
  return parsed;
}

// What quarrix-find must show, derived from grep's full output.
struct Expected {
  std::map<LineKey, ShownLine> Lines;
  int Frames = 0;
};

Expected FramesFromGrep(const GrepOutput& grep, Context context = {}) {
  Expected expected;
  for (const auto& [path, matches] : grep.Matches) {
    std::vector<int> frames;
    for (const int match : matches) {
      if (frames.empty() || match > frames.back() + context.After) frames.push_back(match);
    }
    expected.Frames += static_cast<int>(frames.size());
    for (const int frame : frames) {
      for (int number = frame - context.Before; number <= frame + context.After; ++number) {
        // grep shows every line so near a match, so a line it does not
        // show does not exist.
        const auto shown = grep.Lines.find({path, number});
        if (shown != grep.Lines.end()) expected.Lines.insert(*shown);
      }
    }
  }
  return expected;
}

std::string Describe(const LineKey& key, const ShownLine* line) {
  if (line == nullptr) return "nothing";
  return key.first + (line->Match ? ":" : "-") + std::to_string(key.second) +
         (line->Match ? ":" : "-") + line->Text;
}

// The lines that differ, a few of them; empty when none do.
std::string Differences(const std::map<LineKey, ShownLine>& ours,
                        const std::map<LineKey, ShownLine>& expected) {
  std::set<LineKey> keys;
  for (const auto& [key, line] : ours) keys.insert(key);
  for (const auto& [key, line] : expected) keys.insert(key);
  std::string report;
  int reported = 0;
  for (const LineKey& key : keys) {
    const auto mine = ours.find(key);
    const auto wanted = expected.find(key);
    const ShownLine* a = mine == ours.end() ? nullptr : &mine->second;
    const ShownLine* b = wanted == expected.end() ? nullptr : &wanted->second;
    if (a != nullptr && b != nullptr && a->Text == b->Text && a->Match == b->Match) continue;
    if (++reported > 20) return report + "...\n";
    report += "shown: " + Describe(key, a) + "\n  expected: " + Describe(key, b) + "\n";
  }
  return report;
}

// The tree searched by an absolute and by a relative folder: quarrix-find's
// FILESPEC and grep's folder that name the same files by the same paths.
struct Place {
  std::string WorkingDir;
  std::string Spec;
  std::string GrepFolder;
};

std::vector<Place> PlacesOf(const TempTree& tree) {
  return {{"", tree.Path("*"), tree.Root()}, {tree.Root(), "./*", "."}};
}

class RandomTree : public ::testing::TestWithParam<unsigned> {
 protected:
  void SetUp() override { FillRandomTree(tree_, GetParam()); }
  TempTree tree_;
};

TEST_P(RandomTree, GrepFormShowsGrepsLinesModuloTheFrameRules) {
  for (const Place& place : PlacesOf(tree_)) {
    SCOPED_TRACE(place.Spec);
    const ProgramOutcome run =
        RunFind({{"-r0", "--format=grep", place.Spec, kNeedle}, place.WorkingDir});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const std::string grep =
        RunTool({"grep", "-rniF", "-C4", "--with-filename", "-Z", kNeedle, place.GrepFolder},
                place.WorkingDir);

    const GrepOutput theirs = ParseNulSeparated(grep);
    const GrepOutput ours = ParseNulSeparated(run.Out);
    ASSERT_EQ(theirs.Problems, std::vector<std::string>{});
    EXPECT_EQ(ours.Problems, std::vector<std::string>{});
    const Expected expected = FramesFromGrep(theirs);
    ASSERT_GT(expected.Frames, 100) << "the tree should give grep plenty to find";
    RecordProperty("frames", expected.Frames);
    RecordProperty("lines", static_cast<int>(expected.Lines.size()));
    RecordProperty("grep_lines", static_cast<int>(theirs.Lines.size()));
    EXPECT_EQ(Differences(ours.Lines, expected.Lines), "");
    EXPECT_EQ(ours.Separators + 1, expected.Frames);

    // Without -0 the path ends in the separator that follows the number.
    const ProgramOutcome plain =
        RunFind({{"-r", "--format=grep", place.Spec, kNeedle}, place.WorkingDir});
    std::string restored;
    std::istringstream lines(run.Out);
    for (std::string line; std::getline(lines, line);) {
      const std::size_t nul = line.find('\0');
      if (nul != std::string::npos) line[nul] = line[line.find_first_of(":-", nul)];
      restored += line + "\n";
    }
    EXPECT_EQ(plain.Out, restored);
  }
}

TEST_P(RandomTree, FilesWithMatchesAreGrepsFiles) {
  for (const Place& place : PlacesOf(tree_)) {
    SCOPED_TRACE(place.Spec);
    const ProgramOutcome run = RunFind({{"-rl0", place.Spec, kNeedle}, place.WorkingDir});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    const std::string grep =
        RunTool({"grep", "-rliFZ", kNeedle, place.GrepFolder}, place.WorkingDir);
    const auto paths = [](const std::string& output) {
      std::multiset<std::string> set;
      std::istringstream stream(output);
      for (std::string path; std::getline(stream, path, '\0');) set.insert(path);
      return set;
    };
    const std::multiset<std::string> expected = paths(grep);
    EXPECT_GT(expected.size(), 20u);
    RecordProperty("files", static_cast<int>(expected.size()));
    EXPECT_EQ(paths(run.Out), expected);
  }
}

// The ways of comparing the text, each beside the grep that compares alike:
// what grep finds decides the frames just as for the plain search.
TEST_P(RandomTree, MatchOptionsShowGrepsLinesModuloTheFrameRules) {
  struct Mode {
    std::vector<std::string> Ours;
    std::string Text;
    std::vector<std::string> Grep;
  };
  const Mode modes[] = {
      {{"--case-sensitive"}, "Needle", {"-rnF"}},
      {{"-w"}, "needle", {"-rniwF"}},
      {{"-w", "--case-sensitive"}, "NEEDLE", {"-rnwF"}},
      {{"-E"}, "ne+dl?e", {"-rniE"}},
      {{"-E"}, "^(hay|pin) |[0-9]-[0-9] $", {"-rniE"}},
      {{"-E", "-w", "--case-sensitive"}, "N[a-z]+e", {"-rnwE"}},
  };
  const Place place = PlacesOf(tree_).front();
  for (const Mode& mode : modes) {
    std::vector<std::string> ours = {"-r0", "--format=grep"};
    ours.insert(ours.end(), mode.Ours.begin(), mode.Ours.end());
    ours.insert(ours.end(), {place.Spec, mode.Text});
    std::vector<std::string> grepArgs = {"grep"};
    grepArgs.insert(grepArgs.end(), mode.Grep.begin(), mode.Grep.end());
    grepArgs.insert(grepArgs.end(), {"-C4", "--with-filename", "-Z", mode.Text, place.GrepFolder});
    SCOPED_TRACE(mode.Grep.front() + " " + mode.Text);

    const ProgramOutcome run = RunFind({ours, place.WorkingDir});
    const GrepOutput theirs = ParseNulSeparated(RunTool(grepArgs, place.WorkingDir));
    const GrepOutput mine = ParseNulSeparated(run.Out);
    ASSERT_EQ(theirs.Problems, std::vector<std::string>{});
    EXPECT_EQ(mine.Problems, std::vector<std::string>{});
    const Expected expected = FramesFromGrep(theirs);
    EXPECT_GT(expected.Frames, 10) << "the tree should give grep something to find";
    EXPECT_EQ(run.ExitCode, expected.Frames > 0 ? 0 : 1) << run.Err;
    EXPECT_EQ(Differences(mine.Lines, expected.Lines), "");
    EXPECT_EQ(mine.Separators + 1, std::max(expected.Frames, 1));
  }
}

// Any number of lines on either side, as -A, -B and -C ask, beside grep
// asked the same.
TEST_P(RandomTree, ContextOfAnySizeShowsGrepsLinesModuloTheFrameRules) {
  struct Mode {
    std::vector<std::string> Ours;
    Context Lines;
  };
  const Mode modes[] = {
      {{"-C0"}, {0, 0}},
      {{"-A0"}, {4, 0}},
      {{"-B0"}, {0, 4}},
      {{"-C", "1"}, {1, 1}},
      {{"-A3", "-B1"}, {1, 3}},
      {{"-B", "7", "-A", "2"}, {7, 2}},
      {{"--context=12"}, {12, 12}},
      {{"-C2", "--before-context=30"}, {30, 2}},
  };
  const Place place = PlacesOf(tree_).front();
  for (const Mode& mode : modes) {
    std::vector<std::string> ours = {"-r0", "--format=grep"};
    ours.insert(ours.end(), mode.Ours.begin(), mode.Ours.end());
    ours.insert(ours.end(), {place.Spec, kNeedle});
    const std::vector<std::string> grepArgs = {"grep",
                                               "-rniF",
                                               "-A",
                                               std::to_string(mode.Lines.After),
                                               "-B",
                                               std::to_string(mode.Lines.Before),
                                               "--with-filename",
                                               "-Z",
                                               kNeedle,
                                               place.GrepFolder};
    SCOPED_TRACE(::testing::PrintToString(mode.Ours));

    const ProgramOutcome run = RunFind({ours, place.WorkingDir});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const GrepOutput theirs = ParseNulSeparated(RunTool(grepArgs, place.WorkingDir));
    const GrepOutput mine = ParseNulSeparated(run.Out);
    ASSERT_EQ(theirs.Problems, std::vector<std::string>{});
    EXPECT_EQ(mine.Problems, std::vector<std::string>{});
    const Expected expected = FramesFromGrep(theirs, mode.Lines);
    ASSERT_GT(expected.Frames, 100) << "the tree should give grep plenty to find";
    EXPECT_EQ(Differences(mine.Lines, expected.Lines), "");
    EXPECT_EQ(mine.Separators + 1, expected.Frames);
  }
}

// After lines longer than 599 characters, which the frames show in pieces,
// the numbers of the lines that hold the text are grep's, whatever the
// context: with none the lines are grep's very lines, with some their
// matches are.
TEST_P(RandomTree, LineNumbersAfterLongLinesAreGreps) {
  TempTree tree;
  FillRandomTree(tree, GetParam(), true);
  const std::string grep =
      RunTool({"grep", "-rniF", "--with-filename", "-Z", kNeedle, tree.Root()});
  const GrepOutput theirs = ParseNulSeparated(grep);
  ASSERT_EQ(theirs.Problems, std::vector<std::string>{});
  ASSERT_GT(theirs.Lines.size(), 100u);
  const std::vector<std::string> contexts[] = {{"-C0"}, {}, {"-B9", "-A2"}};
  for (const std::vector<std::string>& context : contexts) {
    SCOPED_TRACE(::testing::PrintToString(context));
    std::vector<std::string> ours = {"-r0", "--format=grep"};
    ours.insert(ours.end(), context.begin(), context.end());
    ours.insert(ours.end(), {tree.Path("*"), kNeedle});
    const ProgramOutcome run = RunFind({ours});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const GrepOutput mine = ParseNulSeparated(run.Out);
    std::map<LineKey, ShownLine> matches;
    for (const auto& [key, line] : mine.Lines) {
      if (line.Match) matches.insert({key, line});
    }
    EXPECT_EQ(Differences(matches, theirs.Lines), "");
    if (!context.empty() && context.front() == "-C0") {
      EXPECT_EQ(mine.Lines.size(), matches.size());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomTree, ::testing::Values(1u, 20240305u, 777u));

}  // namespace
}  // namespace quarrix::testing
