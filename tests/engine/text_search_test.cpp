// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/text/text_search.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/ahead/file_facts.h"
#include "engine/unique_fd.h"
#include "tests/support/temp_tree.h"
#include "tests/support/text_search_model.h"

namespace quarrix {
namespace {

using testing::kFileLineEvent;
using testing::kQuitEvent;
using testing::MemoryByteSource;
using testing::ModelContext;
using testing::ModelNumbers;
using testing::ModelTextSearch;
using testing::RecordingTextSink;
using Events = std::vector<std::string>;

// No output may depend on how the input is cut into blocks. Sizes 1 to 5 put a block edge inside
// nearly every line and every multi-byte letter, and 599 to 601 sit around the 599 characters at
// which a long line is cut into pieces.
constexpr std::size_t kBlockSizes[] = {1,   2,   3,   5,    64,
                                       599, 600, 601, 4096, TextStream::kDefaultBlockSize};

// maxChunk caps what one read delivers, apart from the block size asked for; by default it is the
// largest size_t, so the reads are not cut short.
Events Search(std::string_view bytes, std::string_view text, std::size_t blockSize,
              std::size_t maxChunk = static_cast<std::size_t>(-1)) {
  TextSearch search(text, blockSize);
  MemoryByteSource source(bytes, maxChunk);
  RecordingTextSink sink;
  // EXPECT and not ASSERT, since a fatal assertion returns without a value and compiles only in a
  // void function. A wrong outcome is recorded, and the caller still compares the events.
  EXPECT_EQ(search.SearchSource(source, sink), TextSearchOutcome::Searched);
  return sink.Events;
}

// The outcome is not checked here: the caller has already run Search() over the same bytes, text
// and block size, which checks it.
std::vector<std::uint64_t> LineNumbers(std::string_view bytes, std::string_view text,
                                       std::size_t blockSize,
                                       std::size_t maxChunk = static_cast<std::size_t>(-1)) {
  TextSearch search(text, blockSize);
  MemoryByteSource source(bytes, maxChunk);
  RecordingTextSink sink;
  search.SearchSource(source, sink);
  return sink.LineNumbers;
}

// Sets the two line counts alone. All other options keep their defaults, which must agree with the
// model's for the comparisons to hold.
MatchOptions WithContext(ModelContext context) {
  MatchOptions options;
  options.LinesBefore = context.Before;
  options.LinesAfter = context.After;
  return options;
}

// What the search tells a sink, everything recorded.
RecordingTextSink Searched(std::string_view bytes, std::string_view text,
                           const MatchOptions& options, std::size_t blockSize,
                           std::size_t maxChunk = static_cast<std::size_t>(-1)) {
  TextSearch search(text, options, blockSize);
  MemoryByteSource source(bytes, maxChunk);
  RecordingTextSink sink;
  EXPECT_EQ(search.SearchSource(source, sink), TextSearchOutcome::Searched);
  return sink;
}

// What the helpers ahead of the worker keep of a search, told again.
RecordingTextSink Replayed(std::string_view bytes, std::string_view text,
                           const MatchOptions& options) {
  TextSearch search(text, options, 601);
  // Reads of 7 bytes into blocks of 601, so that what the recorder keeps has been put together
  // from many short reads.
  MemoryByteSource source(bytes, 7);
  FileFacts facts;
  // Answers false throughout, and the search is still expected to end as Searched: here false
  // means carry on to the end of the file.
  const std::function<bool()> goOn = [] { return false; };
  // The second argument is the recorder's budget. The largest value keeps it from dropping
  // anything, so that the replay can be compared with a full search.
  FactsRecorder recorder(facts, std::size_t(-1), goOn);
  EXPECT_EQ(search.SearchSource(source, recorder), TextSearchOutcome::Searched);
  RecordingTextSink replayed;
  EXPECT_EQ(Replay(facts, replayed), TextSearchOutcome::Searched);
  return replayed;
}

// Keeps the NULs inside a literal, which a std::string made from a plain char pointer would end
// at. N counts the terminating NUL too, hence N - 1.
template <std::size_t N>
std::string Bytes(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

// "line 1\n" ... "line N\n", with " needle" after the numbers listed.
std::string NumberedLines(int count, std::vector<int> matching = {}) {
  std::string text;
  for (int i = 1; i <= count; ++i) {
    text += "line " + std::to_string(i);
    if (std::find(matching.begin(), matching.end(), i) != matching.end()) text += " needle";
    // The last line gets its line feed as well, so a case about an unterminated last line has to
    // spell out its bytes.
    text += "\n";
  }
  return text;
}

// The number counts pieces and not the file's lines: after one line of three pieces, a match on
// the file's second line gives Begin(4). Events are compared as whole strings, so the colour,
// space and tabs here must equal what the recording sink and the model write.
std::string Begin(int line) { return "navy \t--- BEGIN Line " + std::to_string(line); }
// A line without a match, but also any line before the frame's own match, even one that holds the
// text: the ring's lines are shown black whatever is in them.
std::string Black(std::string_view text) { return "black \t\t" + std::string(text); }
// The match that opened the frame, or a further match within its after-context.
std::string Blue(std::string_view text) { return "blue \t\t" + std::string(text); }
const std::string kEnd = "navy \t--- END";
// Comes once, before the first frame, and not at all when nothing matches.
const std::string kFile(kFileLineEvent);

// The expected events are written out by hand, so that the model is checked by something other
// than itself.
struct FrameCase {
  const char* name;
  std::string bytes;
  std::string text;
  Events expected;
};

std::vector<FrameCase> FrameCases() {
  // 596 letters and "nee" fill the first piece of 599, "dle" and 596 of the b's the second, and
  // the other 301 the third. No piece holds the whole text, so the line is no match, but it counts
  // as three and puts the next line at 4.
  const std::string a596(596, 'a');
  // 1499 characters and a line feed: pieces of 599, 599 and 301 plus the
  // line feed; "needle" straddles the first boundary.
  const std::string longLine = a596 + "needle" + std::string(1499 - 602, 'b') + "\n";
  return {
      {"single match on line 7 of 20",
       NumberedLines(20, {7}),
       "needle",
       {kFile, Begin(7), Black("line 3"), Black("line 4"), Black("line 5"), Black("line 6"),
        Blue("line 7 needle"), Black("line 8"), Black("line 9"), Black("line 10"), Black("line 11"),
        kEnd}},
      {"a match in the after-context opens no frame",
       NumberedLines(20, {7, 9}),
       "needle",
       {kFile, Begin(7), Black("line 3"), Black("line 4"), Black("line 5"), Black("line 6"),
        Blue("line 7 needle"), Black("line 8"), Blue("line 9 needle"), Black("line 10"),
        Black("line 11"), kEnd}},
      {"the ring still holds the previous frame's lines",
       NumberedLines(20, {7, 12}),
       "needle",
       {kFile,
        Begin(7),
        Black("line 3"),
        Black("line 4"),
        Black("line 5"),
        Black("line 6"),
        Blue("line 7 needle"),
        Black("line 8"),
        Black("line 9"),
        Black("line 10"),
        Black("line 11"),
        kEnd,
        Begin(12),
        Black("line 4"),
        Black("line 5"),
        Black("line 6"),
        Black("line 7 needle"),
        Blue("line 12 needle"),
        Black("line 13"),
        Black("line 14"),
        Black("line 15"),
        Black("line 16"),
        kEnd}},
      {"frames one after another",
       NumberedLines(14, {2, 7, 12}),
       "needle",
       {kFile,
        Begin(2),
        Black("line 1"),
        Blue("line 2 needle"),
        Black("line 3"),
        Black("line 4"),
        Black("line 5"),
        Black("line 6"),
        kEnd,
        Begin(7),
        Black("line 1"),
        Black("line 2 needle"),
        Blue("line 7 needle"),
        Black("line 8"),
        Black("line 9"),
        Black("line 10"),
        Black("line 11"),
        kEnd,
        Begin(12),
        Black("line 1"),
        Black("line 2 needle"),
        Black("line 7 needle"),
        Blue("line 12 needle"),
        Black("line 13"),
        Black("line 14"),
        kEnd}},
      {"match two lines before the end",
       NumberedLines(20, {18}),
       "needle",
       {kFile, Begin(18), Black("line 14"), Black("line 15"), Black("line 16"), Black("line 17"),
        Blue("line 18 needle"), Black("line 19"), Black("line 20"), kEnd}},
      {"match on the last line without a line feed",
       "one\ntwo\nthe needle",
       "needle",
       {kFile, Begin(3), Black("one"), Black("two"), Blue("the needle"), kEnd}},
      {"match on line 1 shows no filler lines",
       "needle\nb\n",
       "needle",
       {kFile, Begin(1), Blue("needle"), Black("b"), kEnd}},
      {"match on line 4 shows three lines before it",
       NumberedLines(6, {4}),
       "needle",
       {kFile, Begin(4), Black("line 1"), Black("line 2"), Black("line 3"), Blue("line 4 needle"),
        Black("line 5"), Black("line 6"), kEnd}},
      {"no match writes nothing", NumberedLines(20), "needle", {}},
      {"lower-case text finds upper and mixed case",
       "x NEEDLE\nNeEdLe\n",
       "needle",
       {kFile, Begin(1), Blue("x NEEDLE"), Blue("NeEdLe"), kEnd}},
      {"upper-case text finds lower case",
       "x needle\n",
       "NEEDLE",
       {kFile, Begin(1), Blue("x needle"), kEnd}},
      {"letters beyond ASCII fold too",
       "\xc3\xa9t\xc3\xa9\nun \xc3\x89T\xc3\x89 chaud\n",
       "\xc3\xa9t",
       {kFile, Begin(1), Blue("\xc3\xa9t\xc3\xa9"), Blue("un \xc3\x89T\xc3\x89 chaud"), kEnd}},
      {"a byte that is not UTF-8 is no letter, and matches only itself",
       "caf\xc9\ncaf\xe9\nCAF\xc3\xa9\n",
       "caf\xe9",
       {kFile, Begin(2), Black("caf\xc9"), Blue("caf\xe9"), Black("CAF\xc3\xa9"), kEnd}},
      {"the Kelvin sign and the long s fold into ASCII",
       "x\n\xe2\x84\xaa\xc5\xbfy\nksy\n",
       "KSY",
       {kFile, Begin(2), Black("x"), Blue("\xe2\x84\xaa\xc5\xbfy"), Blue("ksy"), kEnd}},
      {"only ASCII letters fold, not their neighbours",
       "[\\]^_\n{|}~\x7f\n",
       "{|}",
       {kFile, Begin(2), Black("[\\]^_"), Blue("{|}~\x7f"), kEnd}},
      {"a long line counts as pieces of 599 and the boundary splits a text",
       longLine + "after needle\n",
       "needle",
       {kFile, Begin(4), Black(a596 + "nee"), Black("dle" + std::string(596, 'b')),
        Black(std::string(301, 'b')), Blue("after needle"), kEnd}},
      {"lines of 598 and 599 characters before a match",
       "x\n" + std::string(598, 'a') + "\n" + std::string(599, 'b') + "\nneedle\n",
       "needle",
       {kFile, Begin(5), Black("x"), Black(std::string(598, 'a')), Black(std::string(599, 'b')),
        Black(""), Blue("needle"), kEnd}},
      {"carriage returns are dropped",
       "one\r\ntwo needle\r\nthree\r\n",
       "needle",
       {kFile, Begin(2), Black("one"), Blue("two needle"), Black("three"), kEnd}},
      {"a lone carriage return does not end a line",
       "one\rtwo needle\rthree\n",
       "needle",
       {kFile, Begin(1), Blue("onetwo needlethree"), kEnd}},
      {"a carriage return inside the text is dropped before the test",
       "nee\r\rdle\n",
       "needle",
       {kFile, Begin(1), Blue("needle"), kEnd}},
      {"ctrl-z ends the file",
       "a needle\nb\x1a needle\nc needle\n",
       "needle",
       {kFile, Begin(1), Blue("a needle"), Black("b"), kEnd}},
      {"text after a nul is neither tested nor shown",
       Bytes("ab\0needle\nneedle\0xyz\nq\0needle\n"),
       "needle",
       {kFile, Begin(2), Black("ab"), Blue("needle"), Black("q"), kEnd}},
      {"a text ending in a line feed matches scanned lines only",
       "xb\nyb\n",
       "b\n",
       {kFile, Begin(1), Blue("xb"), Black("yb"), kEnd}},
      {"a text across lines is not found", "nee\ndle\n", "nee\ndle", {}},
  };
}

// The table is put to the model first. The tests over random and large files have no expected
// output but the model's, so they are worth only as much as its agreement with these hand-written
// frames.
TEST(TextSearch, FramesAreWhatTheLineByLineSearchWrites) {
  for (const FrameCase& c : FrameCases()) {
    EXPECT_EQ(ModelTextSearch(c.bytes, c.text), c.expected) << "model: " << c.name;
    for (const std::size_t blockSize : kBlockSizes) {
      EXPECT_EQ(Search(c.bytes, c.text, blockSize), c.expected)
          << c.name << ", block size " << blockSize;
    }
  }
}

// A line before a match may come from before the previous frame, so each
// line's number is its own, not the match's minus its distance.
TEST(TextSearch, EachFrameLineCarriesItsOwnLineNumber) {
  // Again 596 + 6 + 897 = 1499 characters, three pieces with the text split across the first two.
  const std::string longLine = std::string(596, 'a') + "needle" + std::string(897, 'b') + "\n";
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::uint64_t> expected;        // the file line first, then each frame's events
    std::vector<std::uint64_t> expectedInFile;  // the same events' numbers in the file
  } cases[] = {
      {"the ring's lines keep their numbers",
       NumberedLines(20, {7, 12}),
       {0, 7, 3, 4, 5, 6, 7, 8, 9, 10, 11, 7, 12, 4, 5, 6, 7, 12, 13, 14, 15, 16, 12},
       {0, 7, 3, 4, 5, 6, 7, 8, 9, 10, 11, 7, 12, 4, 5, 6, 7, 12, 13, 14, 15, 16, 12}},
      {"a long line counts one number a piece, and one in the file",
       longLine + "after needle\n",
       {0, 4, 1, 2, 3, 4, 4},
       {0, 2, 1, 1, 1, 2, 2}},
      {"pieces of long lines before, in and after the match",
       "x\n" + std::string(1300, 'a') + "\n" + std::string(700, 'b') + " needle" +
           std::string(600, 'c') + "\n" + std::string(650, 'd') + "\ne\n",
       {0, 6, 2, 3, 4, 5, 6, 7, 8, 9, 10, 6},
       {0, 3, 2, 2, 2, 3, 3, 3, 4, 4, 5, 3}},
  };
  for (const auto& c : cases) {
    ModelNumbers model;
    // Run for its numbers alone; the events it returns are dropped.
    ModelTextSearch(c.bytes, "needle", ModelContext{}, &model);
    EXPECT_EQ(model.Frame, c.expected) << "model: " << c.name;
    EXPECT_EQ(model.File, c.expectedInFile) << "model: " << c.name;
    for (const std::size_t blockSize : kBlockSizes) {
      const RecordingTextSink sink = Searched(c.bytes, "needle", {}, blockSize);
      EXPECT_EQ(sink.LineNumbers, c.expected) << c.name << ", block size " << blockSize;
      EXPECT_EQ(sink.FileLineNumbers, c.expectedInFile) << c.name << ", block size " << blockSize;
    }
  }
}

// Lines before and after the match in any number: the ring grows with the
// lines before, and at no context a frame is its match alone.
TEST(TextSearch, FramesShowTheContextAsked) {
  const struct {
    const char* name;
    ModelContext context;
    std::string bytes;
    Events expected;
  } cases[] = {
      {"none: each match a frame of its own, even side by side",
       {0, 0},
       NumberedLines(6, {2, 3, 6}),
       {kFile, Begin(2), Blue("line 2 needle"), kEnd, Begin(3), Blue("line 3 needle"), kEnd,
        Begin(6), Blue("line 6 needle"), kEnd}},
      {"before only",
       {2, 0},
       NumberedLines(6, {3, 4}),
       {kFile, Begin(3), Black("line 1"), Black("line 2"), Blue("line 3 needle"), kEnd, Begin(4),
        Black("line 2"), Black("line 3 needle"), Blue("line 4 needle"), kEnd}},
      {"after only: a match in it opens no frame",
       {0, 2},
       NumberedLines(8, {2, 4, 5}),
       {kFile, Begin(2), Blue("line 2 needle"), Black("line 3"), Blue("line 4 needle"), kEnd,
        Begin(5), Blue("line 5 needle"), Black("line 6"), Black("line 7"), kEnd}},
      {"more before than the file holds",
       {10, 1},
       NumberedLines(5, {4}),
       {kFile, Begin(4), Black("line 1"), Black("line 2"), Black("line 3"), Blue("line 4 needle"),
        Black("line 5"), kEnd}},
      {"a ring longer than the after-context reaches past it",
       {6, 1},
       NumberedLines(12, {4, 8}),
       {kFile, Begin(4), Black("line 1"), Black("line 2"), Black("line 3"), Blue("line 4 needle"),
        Black("line 5"), kEnd, Begin(8), Black("line 1"), Black("line 2"), Black("line 3"),
        Black("line 4 needle"), Black("line 6"), Black("line 7"), Blue("line 8 needle"),
        Black("line 9"), kEnd}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ModelTextSearch(c.bytes, "needle", c.context, nullptr), c.expected)
        << "model: " << c.name;
    for (const std::size_t blockSize : kBlockSizes) {
      EXPECT_EQ(Searched(c.bytes, "needle", WithContext(c.context), blockSize).Events, c.expected)
          << c.name << ", block size " << blockSize;
    }
  }
}

// The other tests here read from memory. This one goes through a descriptor of the folder and a
// name relative to it, and then expects the same frames as the model gives for the same bytes.
TEST(TextSearch, SearchesAFileOpenedInItsFolder) {
  TempTree tree;
  const std::string bytes = NumberedLines(30, {3, 25});
  tree.AddFile("a.txt", bytes);
  const UniqueFd folder(open(tree.Root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  FileByteSource file;
  ASSERT_TRUE(file.Open(folder.Get(), "a.txt"));
  EXPECT_EQ(file.Size(), bytes.size());
  TextSearch search("needle");
  RecordingTextSink sink;
  EXPECT_EQ(search.SearchSource(file, sink), TextSearchOutcome::Searched);
  EXPECT_EQ(sink.Events, ModelTextSearch(bytes, "needle"));
}

// A first run counts how often the search asks whether to quit. It is then run again once for each
// of those questions, with the answer turned to yes at that one, so that every point at which it
// can stop is tried.
TEST(TextSearch, QuitStopsAtOnceAndWritesNothingMore) {
  const std::string bytes = NumberedLines(400, {7, 150, 151, 300, 399});
  const Events all = ModelTextSearch(bytes, "needle");
  for (const std::size_t blockSize : {64, 4096}) {
    RecordingTextSink counting;
    TextSearch search("needle", blockSize);
    // The text is 3527 bytes long, so blocks of 64 give 55 whole blocks and the sink must be asked
    // at least 55 times.
    MemoryByteSource whole(bytes);
    ASSERT_EQ(search.SearchSource(whole, counting), TextSearchOutcome::Searched);
    // Asked after each block read, so a long file without a match still
    // notices a close.
    EXPECT_GE(counting.Questions, bytes.size() / blockSize);

    // The sink answers no this many times and then yes. Staying below the counted questions makes
    // sure that the yes is reached, so each run must end as Quit. The search object is the same
    // throughout, so a run that was cut off must leave nothing behind for the next.
    for (std::size_t answeredNo = 0; answeredNo < counting.Questions; ++answeredNo) {
      RecordingTextSink sink(answeredNo);
      MemoryByteSource source(bytes);
      EXPECT_EQ(search.SearchSource(source, sink), TextSearchOutcome::Quit);
      // Fatal, since back() on an empty vector is undefined.
      ASSERT_FALSE(sink.Events.empty());
      EXPECT_EQ(sink.Events.back(), kQuitEvent) << "nothing is written after the answer";
      // What was written is the start of the whole output, in whole frames.
      const std::size_t written = sink.Events.size() - 1;
      // Fatal as well: the comparison below would otherwise run past the end of the full output.
      ASSERT_LE(written, all.size());
      EXPECT_TRUE(std::equal(all.begin(), all.begin() + written, sink.Events.begin()));
      // The first event left out has to be one that opens something, the file line or a BEGIN;
      // anything else would mean a frame broken off in the middle. When everything had been
      // written before the answer, there is no such event to look at.
      if (written < all.size()) {
        EXPECT_TRUE(all[written] == kFile || all[written].starts_with("navy \t--- BEGIN"))
            << "block size " << blockSize << ", quit after " << answeredNo << " questions";
      }
    }
  }
}

// Counts what its source delivered, so that a failed search can be compared
// with a search of exactly the bytes read before the failure.
class DeliveredCount : public ByteSource {
 public:
  // Only a reference is kept, so the wrapped source must outlive this one.
  explicit DeliveredCount(ByteSource& source) : source_(source) {}
  ssize_t Read(char* buffer, std::size_t size) override {
    const ssize_t got = source_.Read(buffer, size);
    // An error comes back negative and would turn into a huge count when cast to size_t; an end of
    // file adds nothing.
    if (got > 0) Delivered += static_cast<std::size_t>(got);
    return got;
  }
  std::size_t Delivered = 0;

 private:
  ByteSource& source_;
};

// What arrived before the failure is searched as if the file ended there. The expected output is
// therefore the model's over just those bytes, an unfinished last line included; a failure at byte
// 0 gives no events at all.
TEST(TextSearch, AReadErrorIsReportedAndKeepsTheFramesAlreadyWritten) {
  const std::string bytes = NumberedLines(40, {5, 29, 35});
  const std::size_t line30 = bytes.find("line 30");
  // At the first byte, at block edges, inside the line of a match, inside the
  // after-context of a frame, and inside a line without one.
  for (const std::size_t failAt :
       {std::size_t{0}, std::size_t{63}, std::size_t{64}, std::size_t{128},
        bytes.find("line 5 ") + 3, bytes.find("line 29") - 2, line30 + 4,
        bytes.find("line 20") + 2}) {
    for (const std::size_t blockSize : {1, 64, 600, 4096}) {
      // With blocks of 600 or 4096, reads of 64 make the error strike while a block is partly
      // filled; with blocks of 1, the block is the limit.
      for (const std::size_t chunk : {std::size_t{64}, std::size_t{1000}}) {
        MemoryByteSource failing(bytes, chunk, failAt);
        DeliveredCount source(failing);
        TextSearch search("needle", blockSize);
        RecordingTextSink sink;
        const std::string where = "fail at " + std::to_string(failAt) + ", block " +
                                  std::to_string(blockSize) + ", reads of " + std::to_string(chunk);
        ASSERT_EQ(search.SearchSource(source, sink), TextSearchOutcome::ReadFailed) << where;
        EXPECT_EQ(search.ReadError(), EIO) << where;
        // At most, and not exactly, failAt: the expected output goes by what was really delivered.
        // The check also keeps the prefix taken below within the bytes before the failure.
        ASSERT_LE(source.Delivered, failAt) << where;
        EXPECT_EQ(sink.Events, ModelTextSearch(bytes.substr(0, source.Delivered), "needle"))
            << where;
      }
    }
  }
  // The next file searched starts afresh.
  TextSearch search("needle", 64);
  // One search object runs both files, so the line count, ring and error of the failed run must
  // not show in the second.
  MemoryByteSource failing(bytes, 64, 100);
  RecordingTextSink failed;
  ASSERT_EQ(search.SearchSource(failing, failed), TextSearchOutcome::ReadFailed);
  MemoryByteSource whole(bytes);
  RecordingTextSink sink;
  EXPECT_EQ(search.SearchSource(whole, sink), TextSearchOutcome::Searched);
  EXPECT_EQ(sink.Events, ModelTextSearch(bytes, "needle"));
}

// Files over a small alphabet with long runs reach every corner: pieces of
// 599, carriage returns across block edges, NULs before and inside a text,
// frames that overlap, a Ctrl-Z anywhere.
std::string RandomFile(std::mt19937& random) {
  // Ctrl-Z stands last, at index 6, so that the ordinary draw from 0 to 5 cannot give it.
  static const char kAlphabet[] = {'a', 'A', 'b', '\n', '\r', '\0', 26};
  std::uniform_int_distribution<int> runCount(0, 60);
  std::uniform_int_distribution<int> pick(0, 5);  // Ctrl-Z apart: it ends the file
  std::geometric_distribution<int> shortRun(0.3);
  std::uniform_int_distribution<int> longRun(500, 1300);
  std::uniform_int_distribution<int> percent(0, 99);
  std::string bytes;
  // No runs at all is a possible draw, so empty files are among those tested.
  for (int runs = runCount(random); runs > 0; --runs) {
    const char c = percent(random) == 0 ? kAlphabet[6] : kAlphabet[pick(random)];
    // About four runs in a hundred are 500 to 1300 characters long, enough to cross the piece
    // boundaries at 599 and 1198. The others are at least one character long and mostly just a
    // few.
    const int length = percent(random) < 4 ? longRun(random) : 1 + shortRun(random);
    bytes.append(static_cast<std::size_t>(length), c);
  }
  return bytes;
}

std::string RandomText(std::mt19937& random) {
  static const char kAlphabet[] = {'a', 'A', 'b', 'b', 'a', '\n', '\0', '\r'};
  std::uniform_int_distribution<int> pick(0, 7);
  std::uniform_int_distribution<int> percent(0, 99);
  std::geometric_distribution<int> extra(0.5);
  std::size_t length = 1 + static_cast<std::size_t>(extra(random));
  // Gives lengths of 598 to 601, around the size of a piece, where a text only just fits or no
  // longer does.
  if (percent(random) < 3) length = 598 + static_cast<std::size_t>(percent(random) % 4);
  if (percent(random) < 2) length = 0;
  std::string text;
  // Nine letters in ten come from the first five entries, the plain letters, so that most texts
  // have a fair chance of being found. The tenth may be any entry, line feed, NUL and carriage
  // return included.
  while (text.size() < length)
    text += kAlphabet[percent(random) < 90 ? pick(random) % 5 : pick(random)];
  return text;
}

TEST(TextSearch, RandomFilesGiveWhatTheLineByLineSearchGives) {
  // The fixed seed repeats the same files on every run with the same standard library, so the
  // round named in a failure is enough to find its input again. Calls that draw from it must keep
  // their order, or all later rounds change.
  std::mt19937 random(20240611);
  for (int round = 0; round < 400; ++round) {
    std::string bytes = RandomFile(random);
    if (round % 10 == 0) {
      // Larger files make the reader drop and move what it keeps.
      while (bytes.size() < 12000) bytes += RandomFile(random);
      // A Ctrl-Z ends the file for the search, so one near the start would leave the rest of the
      // large file unread.
      std::replace(bytes.begin(), bytes.end(), '\x1a', 'b');
    }
    const std::string text = RandomText(random);
    std::vector<std::uint64_t> expectedNumbers;
    const Events expected = ModelTextSearch(bytes, text, &expectedNumbers);
    ModelNumbers expectedInFile;
    ModelTextSearch(bytes, text, ModelContext{}, &expectedInFile);
    for (const std::size_t blockSize : kBlockSizes) {
      ASSERT_EQ(Search(bytes, text, blockSize), expected)
          << "round " << round << ", block size " << blockSize << ", text size " << text.size();
      ASSERT_EQ(LineNumbers(bytes, text, blockSize), expectedNumbers)
          << "round " << round << ", block size " << blockSize;
    }
    ASSERT_EQ(Searched(bytes, text, {}, 64, 7).FileLineNumbers, expectedInFile.File)
        << "round " << round;
    // A read that delivers less than the block asked for is not the end of the file; here each
    // brings 7 bytes at most for a block of 4096.
    ASSERT_EQ(Search(bytes, text, 4096, 7), expected) << "round " << round << ", short reads";
    ASSERT_EQ(Replayed(bytes, text, {}).Events, expected) << "round " << round << ", replayed";
  }
}

// Any context on either side, over the same random files, also told again
// from what a helper keeps: the ring's lines and both numbers of every line.
TEST(TextSearch, RandomFilesWithAnyContextGiveWhatTheLineByLineSearchGives) {
  std::mt19937 random(20250101);
  // The pairs include no context, one side alone, both kinds of uneven pair and one far wider than
  // most frames need.
  const ModelContext contexts[] = {{0, 0}, {0, 4}, {4, 0}, {1, 7}, {9, 2}, {3, 3}, {40, 40}};
  for (int round = 0; round < 300; ++round) {
    std::string bytes = RandomFile(random);
    if (round % 10 == 0) {
      while (bytes.size() < 40000) bytes += RandomFile(random);
      std::replace(bytes.begin(), bytes.end(), '\x1a', 'b');
    }
    const std::string text = RandomText(random);
    // Seven contexts against a large file every tenth round: as 7 and 10 share no factor, the
    // large files meet every context, in the order 0, 3, 6, 2, 5, 1, 4.
    const ModelContext context = contexts[static_cast<std::size_t>(round) % std::size(contexts)];
    ModelNumbers expectedNumbers;
    const Events expected = ModelTextSearch(bytes, text, context, &expectedNumbers);
    const MatchOptions options = WithContext(context);
    // Streamed into the assertions, so the string is built only when one fails.
    const auto trace = [&](std::size_t blockSize) {
      return "round " + std::to_string(round) + ", context " + std::to_string(context.Before) +
             "/" + std::to_string(context.After) + ", block size " + std::to_string(blockSize);
    };
    for (const std::size_t blockSize : {std::size_t{1}, std::size_t{64}, std::size_t{601},
                                        std::size_t{4096}, TextStream::kDefaultBlockSize}) {
      // Only the blocks of 64 get reads of 7 bytes; the other sizes are filled without a cap.
      const RecordingTextSink sink = Searched(bytes, text, options, blockSize,
                                              blockSize == 64 ? 7 : static_cast<std::size_t>(-1));
      ASSERT_EQ(sink.Events, expected) << trace(blockSize);
      ASSERT_EQ(sink.LineNumbers, expectedNumbers.Frame) << trace(blockSize);
      ASSERT_EQ(sink.FileLineNumbers, expectedNumbers.File) << trace(blockSize);
    }
    const RecordingTextSink replayed = Replayed(bytes, text, options);
    // Named 601 because that is the block size Replayed() searches with.
    ASSERT_EQ(replayed.Events, expected) << trace(601) << ", replayed";
    ASSERT_EQ(replayed.LineNumbers, expectedNumbers.Frame) << trace(601) << ", replayed";
    ASSERT_EQ(replayed.FileLineNumbers, expectedNumbers.File) << trace(601) << ", replayed";
  }
}

// One frame may hold far more than a helper keeps of a file: past the
// budget the recorder keeps nothing more, and says the facts are no account
// of the file.
TEST(FactsRecorder, AFrameFarPastTheBudgetIsDropped) {
  // About 20 KB in all, with its one match on the first line, so the after-context alone decides
  // how much the single frame holds.
  std::string bytes = "needle\n";
  for (int i = 0; i < 2000; ++i) bytes += "after " + std::to_string(i) + "\n";
  const std::function<bool()> goOn = [] { return false; };
  // Four lines after the match stay well within the budget of 1024, while 100000 take in all 2000
  // lines and go far past it.
  for (const std::size_t after : {std::size_t{4}, std::size_t{100000}}) {
    MatchOptions options;
    options.LinesAfter = after;
    TextSearch search("needle", options);
    MemoryByteSource source(bytes);
    FileFacts facts;
    FactsRecorder recorder(facts, 1024, goOn);
    search.SearchSource(source, recorder);
    EXPECT_EQ(recorder.Dropped(), after > 4) << after;
    // The facts may exceed the budget by a bounded amount before the recorder stops, but must not
    // grow with the length of the frame.
    EXPECT_LE(facts.Bytes(), 2 * 1024 + 600 + sizeof(FileFacts::Record)) << after;
  }
}

TEST(TextSearch, LargeFileAcrossManyBlocksGivesWhatTheLineByLineSearchGives) {
  std::mt19937 random(7);
  std::string bytes;
  while (bytes.size() < 3 * TextStream::kDefaultBlockSize) bytes += RandomFile(random);
  std::replace(bytes.begin(), bytes.end(), '\x1a', 'b');  // the whole file, to its end
  // Mixed case, a text that overlaps itself in a run of a's, and one with a line feed, which can
  // match only where a line ends.
  for (const char* text : {"ab", "aaaa", "b\n", "Ba"}) {
    const Events expected = ModelTextSearch(bytes, text);
    for (const std::size_t blockSize : {std::size_t{601}, TextStream::kDefaultBlockSize}) {
      ASSERT_EQ(Search(bytes, text, blockSize), expected) << text << ", block size " << blockSize;
    }
  }
}

TEST(TextSearch, LongLinesCountRightWhereverTheyStart) {
  // Lines just under, at and over one and two pieces, shifted through every
  // position of a 64-byte stretch, between matches.
  std::string bytes;
  for (std::size_t shift = 0; shift < 64; ++shift) {
    // With its line feed, 598 makes exactly one piece and 1197 exactly two, while 599 and 1198
    // each leave the line feed to a further piece.
    for (const std::size_t length : {598, 599, 600, 1197, 1198}) {
      // The four r lines use up the after-context, so the long line is passed between frames and a
      // miscount shows in the next BEGIN. The p's are a line of their own, which moves the start
      // of the long line on by one byte with each shift.
      bytes += "needle\nr\nr\nr\nr\n" + std::string(shift, 'p') + "\n" + std::string(length, 'q') +
               "\nr\n";
    }
  }
  const Events expected = ModelTextSearch(bytes, "needle");
  for (const std::size_t blockSize :
       {std::size_t{64}, std::size_t{601}, TextStream::kDefaultBlockSize}) {
    EXPECT_EQ(Search(bytes, "needle", blockSize), expected) << "block size " << blockSize;
  }
  // Walking back many lines crosses many long ones.
  std::string longLines;
  for (std::size_t shift = 0; shift < 16; ++shift) {
    for (int line = 0; line < 12; ++line) {
      // The lengths run from 599 to 1799 in steps of 300, plus the shift, which makes 2, 2, 3, 3
      // and 4 pieces. Twelve such lines are 32 pieces, so a context of 30 reaches back over nearly
      // the whole group.
      longLines += std::string(shift, 'p') + std::string(599 + 300 * (line % 5), 'q') + "\n";
    }
    longLines += "needle\n";
  }
  for (const ModelContext context : {ModelContext{30, 3}, ModelContext{12, 0}}) {
    ModelNumbers numbers;
    const Events wide = ModelTextSearch(longLines, "needle", context, &numbers);
    for (const std::size_t blockSize : {std::size_t{601}, TextStream::kDefaultBlockSize}) {
      const RecordingTextSink sink = Searched(longLines, "needle", WithContext(context), blockSize);
      EXPECT_EQ(sink.Events, wide) << context.Before << ", block size " << blockSize;
      // The file's own numbers are checked too, since here many pieces in a row share one number
      // and counting back by pieces would give a wrong one.
      EXPECT_EQ(sink.FileLineNumbers, numbers.File)
          << context.Before << ", block size " << blockSize;
    }
  }
}

}  // namespace
}  // namespace quarrix
