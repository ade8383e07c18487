// SPDX-License-Identifier: GPL-3.0-or-later
// quarrix-find against GNU grep and find on a generated tree that keeps
// clear of where they differ by design (carriage returns, Ctrl-Z, NUL,
// lines over 599 characters, hidden folders): the same files, the same
// matching lines, the same names and sizes.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <sstream>

#include "tests/cli/program_run.h"
#include "tests/support/temp_tree.h"

namespace quarrix::testing {
namespace {

constexpr const char* kNeedle = "needle";

// Names are unique across the tree, since a text search names each file
// without its folder.
class GeneratedTree : public ::testing::Test {
 protected:
  void SetUp() override {
    std::mt19937 random(20240305);
    const std::vector<std::string> words = {
        "hay",     "stack", "NEEDLE", "needles", "nEeDlE", "need",    "le", "pin", "\t",
        "caf\xe9", "x",     "straw",  "needl",   "eedle",  "Needle.", "--", "a b"};
    const std::vector<std::string> folders = {
        "", "a/", "a/b/", "a/b/c/", "d/", "d/archive.txt/", "e f/", "e f/g/"};
    for (int file = 0; file < 160; ++file) {
      const std::string folder = folders[random() % folders.size()];
      std::string name = "f" + std::to_string(file) + (file % 7 == 0 ? ".TXT" : ".txt");
      if (file % 23 == 0) name = "." + name;  // hidden files are searched all the same
      if (file % 11 == 0) name = "f" + std::to_string(file) + ".log";
      std::string contents;
      const int lines = static_cast<int>(random() % 60);
      for (int line = 0; line < lines; ++line) {
        const int wordsInLine = static_cast<int>(random() % 12);
        for (int w = 0; w < wordsInLine; ++w) contents += words[random() % words.size()] + " ";
        contents += "\n";
      }
      if (file % 5 == 0 && !contents.empty()) contents.pop_back();  // no final line feed
      tree_.AddFile(folder + name, contents);
    }
    for (const std::string& folder : folders) tree_.AddDir(folder);
  }

  TempTree tree_;
};

// File name -> the line numbers that open a frame, from quarrix-find.
std::map<std::string, std::vector<int>> FramesOf(const ProgramOutcome& run) {
  std::map<std::string, std::vector<int>> frames;
  std::string current;
  for (const std::string& line : run.OutLines()) {
    if (line.rfind("  File : ", 0) == 0) {
      current = line.substr(9, line.find(' ', 9) - 9);
      frames[current];
    } else if (line.rfind("\t--- BEGIN Line ", 0) == 0) {
      frames[current].push_back(std::stoi(line.substr(16)));
    }
  }
  return frames;
}

// The same from grep's matching lines: a match opens a frame unless it lies
// within the four lines that follow the previous frame's match.
std::map<std::string, std::vector<int>> FramesFromGrep(const std::string& output) {
  std::map<std::string, std::vector<int>> frames;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t pathEnd = line.find(':');
    const std::string path = line.substr(0, pathEnd);
    const int number = std::stoi(line.substr(pathEnd + 1));
    std::vector<int>& opened = frames[path.substr(path.rfind('/') + 1)];
    if (opened.empty() || number > opened.back() + 4) opened.push_back(number);
  }
  return frames;
}

TEST_F(GeneratedTree, TextSearchAgreesWithGrep) {
  const ProgramOutcome run = RunFind({{"-r", tree_.Path("*"), kNeedle}});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  const std::string grep = RunTool({"grep", "-rniF", kNeedle, tree_.Root()});
  const auto expected = FramesFromGrep(grep);
  ASSERT_GT(expected.size(), 20u) << "the tree should give grep plenty to find";
  EXPECT_EQ(FramesOf(run), expected);

  // Every entry below the root is examined: the files and the folders.
  const std::string entries = RunTool({"find", tree_.Root(), "-mindepth", "1", "-printf", "x"});
  EXPECT_EQ(run.OutLines().back(), "Found " + std::to_string(entries.size()) + " file(s)");
}

TEST_F(GeneratedTree, ListingAgreesWithFind) {
  for (const std::string mask : {"*.txt", "F?1*", "*"}) {
    SCOPED_TRACE(mask);
    const ProgramOutcome run = RunFind({{"-r", tree_.Path(mask)}});
    std::multiset<std::string> listed;
    std::string folder;
    for (const std::string& line : run.OutLines()) {
      if (line.rfind("<Directory> ", 0) == 0) folder = line.substr(12);
      if (line.rfind("  File : ", 0) == 0) {
        const std::string entry = line.substr(9, line.size() - 9 - std::string(" Bytes").size());
        listed.insert(folder + entry);
      }
    }
    const std::string found =
        RunTool({"find", tree_.Root(), "-mindepth", "1", "-iname", mask, "-printf", "%p %s\n"});
    std::multiset<std::string> expected;
    std::istringstream lines(found);
    for (std::string line; std::getline(lines, line);) expected.insert(line);
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(run.OutLines().back(), "Found " + std::to_string(expected.size()) + " file(s)");
  }
}

}  // namespace
}  // namespace quarrix::testing
