// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/text/text_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// What a stream delivers, all of it, read as the text search reads it: each
// block behind the last few bytes of the one before, which the caller keeps
// (the start of a line it has not finished), so that the window moves too.
std::string ReadAllText(ByteSource& source, std::size_t blockSize, int* readError = nullptr) {
  constexpr std::size_t kKept = 5;
  TextStream stream(source, blockSize);
  std::string text;
  for (std::size_t keepFrom = 0; stream.ReadMore(keepFrom);) {
    text.append(stream.At(text.size()), stream.End() - text.size());
    keepFrom = stream.End() - std::min(kKept, stream.End() - stream.Begin());
  }
  // Once at the end, it stays there.
  EXPECT_TRUE(stream.AtEnd());
  EXPECT_FALSE(stream.ReadMore(stream.End()));
  EXPECT_EQ(stream.End(), text.size());
  if (readError != nullptr) *readError = stream.ReadError();
  return text;
}

// The text that reads in text mode deliver, line after line.
std::string ModelText(const std::string& bytes) {
  std::string text;
  for (const std::string& line : ModelTextModeLines(bytes)) text += line;
  return text;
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

TEST(TextStream, DeliversWhatClassicTextModeReadsDeliverUnderEveryBlockSize) {
  for (const ReaderCase& c : ReaderCases()) {
    const std::string expected = ModelText(c.bytes);
    for (const std::size_t blockSize : kBlockSizes) {
      MemoryByteSource source(c.bytes);
      EXPECT_EQ(ReadAllText(source, blockSize), expected) << c.name << ", block size " << blockSize;
    }
  }
}

TEST(TextStream, ShortReadsChangeNothing) {
  for (const ReaderCase& c : ReaderCases()) {
    const std::string expected = ModelText(c.bytes);
    for (const std::size_t chunk : {1, 2, 5, 600, 1000}) {
      MemoryByteSource source(c.bytes, chunk);
      EXPECT_EQ(ReadAllText(source, 4096), expected) << c.name << ", reads of " << chunk;
    }
  }
}

TEST(TextStream, ReadErrorEndsTheTextAndIsKept) {
  constexpr std::size_t kWhole = static_cast<std::size_t>(-1);
  struct {
    std::size_t chunk, failsAt;
    const char* text;
    int error;
  } const cases[] = {
      // Reads of 4 bytes: "one\n", "two\n", then the read that holds byte 8 fails.
      {4, 8, "one\ntwo\n", EIO},
      // What was read before the error is the text, cut inside a line.
      {5, 10, "one\ntwo\nth", EIO},
      {kWhole, kWhole, "one\ntwo\nthree\nfour\n", 0},  // the end of the file is no error
  };
  for (const auto& c : cases) {
    MemoryByteSource source("one\ntwo\nthree\nfour\n", c.chunk, c.failsAt);
    int error = -1;
    EXPECT_EQ(ReadAllText(source, 4096, &error), c.text) << c.failsAt;
    EXPECT_EQ(error, c.error) << c.failsAt;
  }
}

TEST(FileByteSource, ReadsARegularFile) {
  TempTree tree;
  const std::string path = tree.AddFile("a.txt", "one\r\ntwo");
  FileByteSource file;
  ASSERT_TRUE(file.Open(path));
  EXPECT_EQ(ReadAllText(file, 3), "one\ntwo");
}

TEST(FileByteSource, ReadsToTheEndOfAFileThatGrewAfterTheOpen) {
  TempTree tree;
  const std::string path = tree.AddFile("a.txt", "one\n");
  FileByteSource file;
  ASSERT_TRUE(file.Open(path));
  std::ofstream(path, std::ios::app) << "two\nthree";
  EXPECT_EQ(ReadAllText(file, 3), "one\ntwo\nthree");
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
