// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/text/text_stream.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_tree.h"
#include "tests/support/text_search_model.h"

namespace quarrix {
namespace {

using testing::MemoryByteSource;
using testing::ModelTextModeLines;

// Checks that TextLineReader cuts bytes into the same lines however the bytes arrive, and that
// FileByteSource supplies them from regular files only. ReaderCases gives the inputs, and
// ModelTextModeLines works out the expected lines from the whole input, independently of blocks.
// ReadAllLines drains a source through a reader, first under varying block sizes, then under
// capped reads and a read error. The file tests must open their source before handing it to the
// same helper.
constexpr std::size_t kBlockSizes[] = {
    1, 2, 3, 7, 599, 600, 601, 4096, TextStream::kDefaultBlockSize};

// Consumes the source, so a caller that wants another pass needs a new one. An input with no lines
// gives an empty vector.
std::vector<std::string> ReadAllLines(ByteSource& source, std::size_t blockSize) {
  TextLineReader reader(source, blockSize);
  std::vector<std::string> lines;
  // Each ReadLine call overwrites this view, so the loop copies its characters into a string
  // before asking for the next line.
  std::string_view line;
  while (reader.ReadLine(line)) lines.emplace_back(line);
  // Once at the end, it stays there.
  EXPECT_FALSE(reader.ReadLine(line));
  return lines;
}

struct ReaderCase {
  const char* name;
  // A string rather than a C string, because some inputs contain NUL bytes and the length has to
  // survive.
  std::string bytes;
};

std::vector<ReaderCase> ReaderCases() {
  // 599 characters and a line feed fill a block of 600 exactly; with one character more, the line
  // feed opens the next block.
  const std::string x599(599, 'x');
  return {
      {"empty file", ""},
      {"only line feeds", "\n\n\n"},
      {"last line without line feed", "one\ntwo"},
      {"carriage return line feeds", "one\r\ntwo\r\n\r\nthree\r\n"},
      {"lone carriage returns make one long line",
       [] {
         std::string s;
         for (int i = 0; i < 400; ++i) s += "ab\r";
         return s + "\n";
       }()},
      {"carriage returns only", std::string(1000, '\r')},
      {"ctrl-z ends the text", "one\ntw\x1ao\nthree\n"},
      {"ctrl-z first",
       "\x1a"
       "one\n"},
      {"carriage return before ctrl-z", "one\r\x1a\r\n"},
      {"nul inside lines", std::string("a\0b\n\0\0\nc\0", 9)},
      {"599 characters and a line feed", x599 + "\nnext\n"},
      {"598 characters and a line feed", std::string(598, 'y') + "\nnext\n"},
      {"600 characters and a line feed", x599 + "x\nnext\n"},
      {"1198 characters and a line feed", x599 + x599 + "\nnext\n"},
      {"1500 characters and a line feed", std::string(1500, 'z') + "\nnext"},
      {"carriage returns inside a long line",
       [&] {
         // Every third q, from the first on, is followed by a carriage return: 700 q and 234
         // carriage returns, 934 bytes before the final pair.
         std::string s;
         for (int i = 0; i < 700; ++i) s += i % 3 == 0 ? "q\r" : "q";
         return s + "\r\n";
       }()},
  };
}

TEST(TextLineReader, DeliversWhatClassicTextModeReadsDeliverUnderEveryBlockSize) {
  for (const ReaderCase& c : ReaderCases()) {
    const std::vector<std::string> expected = ModelTextModeLines(c.bytes);
    for (const std::size_t blockSize : kBlockSizes) {
      // A fresh source for each block size, since the previous pass has read the last one to its
      // end.
      MemoryByteSource source(c.bytes);
      EXPECT_EQ(ReadAllLines(source, blockSize), expected)
          << c.name << ", block size " << blockSize;
    }
  }
}

TEST(TextLineReader, ShortReadsChangeNothing) {
  for (const ReaderCase& c : ReaderCases()) {
    const std::vector<std::string> expected = ModelTextModeLines(c.bytes);
    for (const std::size_t chunk : {1, 2, 5, 600, 1000}) {
      MemoryByteSource source(c.bytes, chunk);
      // The block of 4096 is larger than any of the inputs, so only the cap on each read splits
      // them.
      EXPECT_EQ(ReadAllLines(source, 4096), expected) << c.name << ", reads of " << chunk;
    }
  }
}

TEST(TextLineReader, ReadErrorEndsTheTextLikeTheEndOfTheFile) {
  const std::string bytes = "one\ntwo\nthree\nfour\n";
  {
    // Reads of 4 bytes: "one\n", "two\n", then the read that holds byte 8 fails.
    MemoryByteSource source(bytes, 4, 8);
    EXPECT_EQ(ReadAllLines(source, 4096), (std::vector<std::string>{"one\n", "two\n"}));
  }
  {
    // The error strikes in the middle of a line: what was read before it is
    // the last line, without a line feed.
    MemoryByteSource source(bytes, 5, 10);
    // The reads bring "one\nt" and "wo\nth"; the third would start at byte 10 and fails, leaving
    // bytes 8 and 9, "th", as the unfinished line.
    EXPECT_EQ(ReadAllLines(source, 4096), (std::vector<std::string>{"one\n", "two\n", "th"}));
  }
}

TEST(FileByteSource, ReadsARegularFile) {
  TempTree tree;
  const std::string path = tree.AddFile("a.txt", "one\r\ntwo");
  FileByteSource file;
  ASSERT_TRUE(file.Open(path));
  // Blocks of 3 split the text as "one", "\r\nt", "wo", so the line's end arrives only after its
  // characters.
  EXPECT_EQ(ReadAllLines(file, 3), (std::vector<std::string>{"one\n", "two"}));
}

TEST(FileByteSource, ReadsToTheEndOfAFileThatGrewAfterTheOpen) {
  TempTree tree;
  const std::string path = tree.AddFile("a.txt", "one\n");
  FileByteSource file;
  ASSERT_TRUE(file.Open(path));
  // The temporary stream closes at the end of this statement, which flushes the added bytes to the
  // file before the reading starts.
  std::ofstream(path, std::ios::app) << "two\nthree";
  EXPECT_EQ(ReadAllLines(file, 3), (std::vector<std::string>{"one\n", "two\n", "three"}));
}

TEST(FileByteSource, RefusesWhatIsNotARegularFile) {
  TempTree tree;
  tree.AddFile("a.txt", "text");
  const struct {
    const char* name;
    std::string path;
    int error;  // 0: it opened, but is no regular file
  } cases[] = {
      // Opening a FIFO without a writer would block for ever.
      {"fifo", tree.AddFifo("pipe"), 0},
      {"folder", tree.AddDir("folder"), 0},
      {"missing file", tree.Path("missing.txt"), ENOENT},
      {"file below a file", tree.Path("a.txt/b"), ENOTDIR},
      {"empty path", "", ENOENT},
  };
  for (const auto& c : cases) {
    FileByteSource file;
    EXPECT_FALSE(file.Open(c.path)) << c.name;
    EXPECT_EQ(file.OpenError(), c.error) << c.name;
    char byte = 0;
    // A refused source must report an error here; a result of 0 could pass for an empty file.
    EXPECT_EQ(file.Read(&byte, 1), -1) << c.name;
  }
}

}  // namespace
}  // namespace quarrix
