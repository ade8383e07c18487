// SPDX-License-Identifier: GPL-3.0-or-later
// The ways of comparing the search text (match case, whole words, patterns)
// against the line-by-line search on the same pieces: a plain model for the
// literal modes, the regular expression library run on each piece for
// patterns. Random files mix cases, word edges, NULs and lines longer than a
// piece, and every block size splits them differently.
#include <re2/re2.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/exception.h"
#include "engine/text/text_matcher.h"
#include "engine/text/text_search.h"
#include "engine/walk/utf8.h"
#include "tests/support/text_search_model.h"

namespace quarrix {
namespace {

using testing::MemoryByteSource;
using testing::ModelTextSearchWith;
using testing::RecordingTextSink;
using Events = std::vector<std::string>;

// Each case runs once per block size and must give the same events every time, so a match lost or
// doubled at a block's end shows up as a difference. With size 1 every byte boundary is a block
// boundary.
constexpr std::size_t kBlockSizes[] = {1, 3, 64, 599, 601, 4096, TextStream::kDefaultBlockSize};

// ASCII only: a byte from 0x80 up fails every range, whether char is signed or not, and so counts
// as a word edge.
bool IsWordByte(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

char Folded(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// The literal modes, one position at a time.
bool LiteralModel(std::string_view text, std::string_view needle, const MatchOptions& options) {
  // The sum on the left avoids an unsigned underflow: a needle longer than the text skips the loop
  // and is not found.
  for (std::size_t at = 0; at + needle.size() <= text.size(); ++at) {
    bool equal = true;
    for (std::size_t i = 0; i < needle.size() && equal; ++i) {
      equal =
          options.MatchCase ? text[at + i] == needle[i] : Folded(text[at + i]) == Folded(needle[i]);
    }
    if (!equal) continue;
    // A hit without word edges does not end the search, since a later one may have them: "word" in
    // "sword word" is turned down at 1, after the "s", and accepted at 6.
    if (!options.WholeWords) return true;
    const std::size_t end = at + needle.size();
    // The ends of the text count as word edges, and testing for them first keeps both index reads
    // in range. Only the neighbours outside the hit are looked at, so a needle may itself contain
    // a space, as "d w" does.
    if ((at == 0 || !IsWordByte(text[at - 1])) && (end == text.size() || !IsWordByte(text[end]))) {
      return true;
    }
  }
  return false;
}

Events Search(std::string_view bytes, std::string_view text, const MatchOptions& options,
              std::size_t blockSize) {
  TextSearch search(text, options, blockSize);
  MemoryByteSource source(bytes);
  RecordingTextSink sink;
  // EXPECT rather than ASSERT, because a fatal assertion can only stand in a function that returns
  // void.
  EXPECT_EQ(search.SearchSource(source, sink), TextSearchOutcome::Searched);
  return sink.Events;
}

// Lines of words that touch each other in every way, some longer than a
// piece, some with a NUL, in mixed case.
std::string RandomFile(std::mt19937& random) {
  // Words are joined without a separator, so "wo" and "rd" can form a "word", and "word" followed
  // by "9" has no word edge. The single space is listed twice to be drawn more often.
  const std::vector<std::string> words = {
      "word", "WORD", "Word", "_word", "word_", "words", "sword", "wo",    "rd", "w0rd",
      " ",    " ",    "  ",   ".",     "-",     "Error", "error", "ERROR", "x",  "9"};
  std::string bytes;
  const int lines = static_cast<int>(random() % 60);
  for (int line = 0; line < lines; ++line) {
    const int kind = static_cast<int>(random() % 12);
    // About one line in twelve gets 150 to 449 words; the others get 0 to 9, so empty lines occur
    // too.
    const int count =
        kind == 0 ? 150 + static_cast<int>(random() % 300) : static_cast<int>(random() % 10);
    for (int w = 0; w < count; ++w) bytes += words[random() % words.size()];
    // The NUL goes in up to seven bytes before the current end. The minimum keeps the position
    // from going below zero while the file is still short; after a short line it may land in the
    // line before.
    if (kind == 1)
      bytes.insert(bytes.size() - std::min<std::size_t>(bytes.size(), random() % 8), 1, '\0');
    if (kind == 2) bytes += '\r';
    bytes += '\n';
  }
  // About a third of the files that are not empty lose their last newline, so the end of the input
  // has to close a line as well.
  if (random() % 3 == 0 && !bytes.empty()) bytes.pop_back();
  return bytes;
}

// Letters whose forms differ in size (k, K and the Kelvin sign; s and the
// long s; å and the Angstrom sign; ß and ẞ), three forms of sigma, stray
// bytes, and lines long enough to be cut inside a character.
std::string RandomUnicodeFile(std::mt19937& random) {
  const std::vector<std::string> pieces = {"k",
                                           "K",
                                           "\xE2\x84\xAA",
                                           "s",
                                           "S",
                                           "\xC5\xBF",
                                           "\xC3\xA5",
                                           "\xC3\x85",
                                           "\xE2\x84\xAB",
                                           "\xC3\x9F",
                                           "\xE1\xBA\x9E",
                                           "\xCF\x83",
                                           "\xCF\x82",
                                           "\xCE\xA3",
                                           "\xC3\xA9",
                                           "\xC3\x89",
                                           "\xE9",
                                           "\xC9",
                                           "\xC3",
                                           "\xA9",
                                           " ",
                                           "e",
                                           "t",
                                           "T",
                                           "\x80",
                                           "\xF0\x9D\x90\x80"};
  std::string bytes;
  const int lines = static_cast<int>(random() % 40);
  for (int line = 0; line < lines; ++line) {
    const int count = random() % 10 == 0 ? 200 + static_cast<int>(random() % 200)
                                         : static_cast<int>(random() % 12);
    for (int p = 0; p < count; ++p) bytes += pieces[random() % pieces.size()];
    if (random() % 10 == 0) bytes += '\0';
    bytes += '\n';
  }
  return bytes;
}

// The library on a piece as the search gives it: each stray byte a
// character of its own, outside every class but the negated ones.
std::string Escaped(std::string_view text) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t size = WellFormedSizeAt(text.data() + at, text.data() + text.size());
    if (size > 0) {
      out.append(text.substr(at, size));
      at += size;
      continue;
    }
    const char32_t c = 0x10FF00 + static_cast<unsigned char>(text[at++]);
    out += {static_cast<char>(0xF0 | c >> 18), static_cast<char>(0x80 | (c >> 12 & 0x3F)),
            static_cast<char>(0x80 | (c >> 6 & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
  }
  return out;
}

TEST(MatchOptions, LiteralModesFindWhatThePlainModelFinds) {
  struct Case {
    const char* text;
    MatchOptions options;
  };
  // The options are in the order match case, pattern, whole words; the middle one stays false
  // here, so each text is taken literally.
  const Case cases[] = {
      {"word", {true, false, false}},  {"Word", {true, false, false}},
      {"word", {false, false, true}},  {"Word", {true, false, true}},
      {"error", {false, false, true}}, {"wo", {false, false, true}},
      {"d w", {true, false, true}},    {"_word", {false, false, true}},
  };
  // A fixed seed makes the same files on every run, so the file number in a failure message is
  // enough to find the input again.
  std::mt19937 random(20);
  for (int file = 0; file < 60; ++file) {
    const std::string bytes = RandomFile(random);
    for (const Case& c : cases) {
      const Events expected = ModelTextSearchWith(
          bytes, [&](std::string_view text) { return LiteralModel(text, c.text, c.options); });
      for (const std::size_t blockSize : kBlockSizes) {
        ASSERT_EQ(Search(bytes, c.text, c.options, blockSize), expected)
            << "file " << file << ", text '" << c.text << "', case " << c.options.MatchCase
            << ", words " << c.options.WholeWords << ", block " << blockSize;
      }
    }
  }
}

TEST(MatchOptions, PatternsFindWhatTheLibraryFindsInEachPiece) {
  struct Case {
    const char* pattern;
    bool matchCase;
    bool wholeWords;
    const char* onEachPiece;  // what the library runs on each piece, as RE2 reads it
  };
  const Case cases[] = {
      {"w[o0]rd", false, false, "(?i)w[o0]rd"},
      {"Wo?rd", true, false, "Wo?rd"},
      {"^word", false, false, "(?i)^word"},
      {"word$", false, false, "(?i)word$"},
      {"\\bword\\b", false, false, "(?i)\\bword\\b"},
      {"\\Brd", false, false, "(?i)\\Brd"},
      {"d\\s+w", false, false, "(?i)d\\s+w"},
      {"[^a-z ]{3}", true, false, "[^a-z ]{3}"},
      {"err|^w", false, false, "(?i)err|^w"},
      {"x*", false, false, "(?i)x*"},
      {"word", false, true, "(?i)(?:^|\\W)word(?:\\W|$)"},
      {"wo?r?d?", true, true, "(?:^|\\W)wo?r?d?(?:\\W|$)"},
      // Beyond ASCII, where a piece may hold a stray byte or end inside a
      // character.
      {"e.", false, false, "(?i)e."},
      {"e\\W", false, false, "(?i)e\\W"},
      {"^.{1,3}$", false, false, "(?i)^.{1,3}$"},
      {"t[^a-z]", false, false, "(?i)t[^a-z]"},
      {"\\w\\w", false, false, "(?i)\\w\\w"},
      {"\xC3\xA9t", false, false, "(?i)\xC3\xA9t"},
      {"ks", false, false, "(?i)ks"},
      {"\\bt", false, false, "(?i)\\bt"},
      {"e", false, true, "(?i)(?:^|\\W)e(?:\\W|$)"},
      {"t+", false, true, "(?i)(?:^|\\W)t+(?:\\W|$)"},
  };
  std::mt19937 random(7);
  for (int file = 0; file < 120; ++file) {
    const std::string bytes = file % 2 == 0 ? RandomFile(random) : RandomUnicodeFile(random);
    for (const Case& c : cases) {
      const RE2 onEachPiece(c.onEachPiece);
      ASSERT_TRUE(onEachPiece.ok()) << c.onEachPiece;
      const Events expected = ModelTextSearchWith(bytes, [&](std::string_view text) {
        return RE2::PartialMatch(Escaped(text), onEachPiece);
      });
      const MatchOptions options{c.matchCase, true, c.wholeWords};
      for (const std::size_t blockSize : kBlockSizes) {
        ASSERT_EQ(Search(bytes, c.pattern, options, blockSize), expected)
            << "file " << file << ", pattern '" << c.pattern << "', block " << blockSize;
      }
    }
  }
}

// The vector scan finds a pattern's literal with ASCII letters folded; the
// library folds k and s from outside ASCII too, and the search still finds
// what the library finds on each line.
TEST(MatchOptions, PatternsFoldAsTheLibraryDoes) {
  struct Case {
    const char* pattern;
    bool matchCase;
    const char* bytes;
  };
  // The Kelvin sign takes three bytes where "k" takes one, so comparing byte by byte cannot find
  // it. Its string is split because the "e" that follows would otherwise be read as part of the
  // hex escape. Folding maps one character to one, so "STRASSE" does not match "Straße".
  const Case cases[] = {
      {"ke[y]", false,
       "one\nthe \xE2\x84\xAA"
       "ey\nthree\n"},                               // the Kelvin sign
      {"stati[c]", false, "x\n\xC5\xBFtatic\ny\n"},  // the long s
      {"static", false, "x\nSTATIC\n"},
      {"static", true, "x\nSTATIC\nstatic\n"},
      {"Straße", false, "STRASSE\nstraße\nSTRAẞE\n"},
  };
  for (const Case& c : cases) {
    const MatchOptions options{c.matchCase, true, false};
    const RE2 onEachPiece(std::string(c.matchCase ? "" : "(?i)") + c.pattern);
    const Events expected = ModelTextSearchWith(c.bytes, [&](std::string_view text) {
      return RE2::PartialMatch(re2::StringPiece(text.data(), text.size()), onEachPiece);
    });
    // Two empty lists would compare equal, so a case in which the model reports nothing would
    // prove nothing.
    EXPECT_NE(expected.size(), 0u) << c.pattern;
    for (const std::size_t blockSize : kBlockSizes) {
      EXPECT_EQ(Search(c.bytes, c.pattern, options, blockSize), expected) << c.pattern;
    }
  }
}

TEST(MatchOptions, LiteralsFoldLettersBeyondAsciiAsThePlainModelDoes) {
  const char* const texts[] = {
      "k",         "ks",        "sk",           "Ks",    "\xC3\xA9t\xC3\xA9", "\xC3\x89T",
      "s\xC3\xA9", "\xCE\xA3s", "\xC3\x9F",     "ss",    "\xE2\x84\xAB",      "\xE9",
      "t\xC3",     "\xA9t",     "k \xC3\xA5 s", "\x80k", "e\xF0\x9D\x90\x80",
  };
  std::mt19937 random(29);
  for (int file = 0; file < 80; ++file) {
    const std::string bytes = RandomUnicodeFile(random);
    for (const char* text : texts) {
      const Events expected = ModelTextSearchWith(
          bytes, [&](std::string_view line) { return testing::ModelHoldsFolded(line, text); });
      for (const std::size_t blockSize : kBlockSizes) {
        ASSERT_EQ(Search(bytes, text, MatchOptions{}, blockSize), expected)
            << "file " << file << ", text '" << text << "', block " << blockSize;
      }
    }
  }
}

// What a byte that is not UTF-8 is to a pattern: a character of its own, no
// letter and no word character.
TEST(MatchOptions, AStrayByteIsACharacterThatNoLetterMatches) {
  struct Case {
    const char* pattern;
    bool wholeWords;
    const char* line;
    bool found;
  };
  const Case cases[] = {
      {"caf.", false, "caf\xE9", true},           {"^caf.$", false, "caf\xE9", true},
      {"caf\\W", false, "caf\xE9", true},         {"caf[^x]", false, "caf\xE9", true},
      {"caf\\w", false, "caf\xE9", false},        {"caf\\pL", false, "caf\xE9", false},
      {"caf\xC3\xA9", false, "caf\xE9", false},   {"caf\\x{e9}", false, "caf\xE9", false},
      {"caf\\x{e9}", false, "CAF\xC3\x89", true}, {"^.$", false, "\xC3", true},
      {"^..$", false, "\xC3\xA9", false},         {"needle", true, "needle\xE9", true},
      {"needle", true, "\xE9needle", true},       {"needle", true, "needles\xE9", false},
  };
  for (const Case& c : cases) {
    const TextMatcher matcher(c.pattern, {false, true, c.wholeWords});
    EXPECT_EQ(matcher.FoundIn(c.line), c.found) << c.pattern << " in " << c.line;
    for (const std::size_t blockSize : kBlockSizes) {
      const Events events =
          Search(std::string(c.line) + "\n", c.pattern, {false, true, c.wholeWords}, blockSize);
      EXPECT_EQ(!events.empty(), c.found) << c.pattern << " in " << c.line;
    }
  }
}

// After the last line feed, or before a Ctrl-Z, there is no line, and so
// nothing for an empty match to find.
TEST(MatchOptions, AnEmptyMatchNeedsALine) {
  struct Case {
    const char* pattern;
    bool wholeWords;
    std::string bytes;
    std::uint64_t line;  // the frame's, 0 for none
  };
  const Case cases[] = {
      {"^$", false, "a\n", 0},         {"^\\s*$", false, "a\n", 0},
      {"x*", true, "a\n", 0},          {"^$", false, "a\n\x1A", 0},
      {"^$", false, "a\n\x1A\n\n", 0}, {"^$", false, "a\n\r", 0},
      {"^$", false, "a", 0},           {"^$", false, "", 0},
      {"^$", false, "a\n\n", 2},       {"x*", true, "a\n\nb\n", 2},
      {"^$", false, "\n", 1},          {"^\\s*$", false, "a\n \n", 2},
  };
  for (const Case& c : cases) {
    for (const std::size_t blockSize : kBlockSizes) {
      TextSearch search(c.pattern, {false, true, c.wholeWords}, blockSize);
      MemoryByteSource source(c.bytes);
      RecordingTextSink sink;
      ASSERT_EQ(search.SearchSource(source, sink), TextSearchOutcome::Searched);
      const std::uint64_t line = sink.LineNumbers.size() > 1 ? sink.LineNumbers[1] : 0;
      EXPECT_EQ(line, c.line) << c.pattern << " in '" << c.bytes << "', block " << blockSize;
    }
  }
}

TEST(MatchOptions, MatchesInALineAreWhereTheyStand) {
  struct Case {
    const char* text;
    MatchOptions options;
    const char* line;
    std::vector<std::pair<std::size_t, std::size_t>> matches;
  };
  const Case cases[] = {
      {"ab", {}, "xAbyaB", {{1, 2}, {4, 2}}},
      {"ab", {true, false, false}, "xAbyab", {{4, 2}}},
      {"aa", {}, "aaaa", {{0, 2}, {2, 2}}},
      {"foo", {false, false, true}, "foo foo_ foo", {{0, 3}, {9, 3}}},
      {"foo", {false, false, true}, "foo foo", {{0, 3}, {4, 3}}},
      {"f.o", {false, true, false}, "FOO fao", {{0, 3}, {4, 3}}},
      {"f.o", {false, true, true}, "fxo fyo_fzo", {{0, 3}}},
      {"o*", {false, true, false}, "xoo", {{1, 2}}},
      // A match beyond ASCII may take more or fewer bytes than the text.
      {"sk", {}, "\xC5\xBF\xE2\x84\xAA Sk", {{0, 5}, {6, 2}}},
      {"\xC3\xA9t\xC3\xA9", {}, "un \xC3\x89T\xC3\x89", {{3, 5}}},
      {"sk", {false, false, true}, "x\xC5\xBF\xE2\x84\xAA \xC5\xBF\xE2\x84\xAA", {{7, 5}}},
      // A stray byte is shown as the one byte it is.
      {"f.", {false, true, false}, "caf\xE9 f\xC3\xA9", {{2, 2}, {5, 3}}},
  };
  for (const Case& c : cases) {
    const TextMatcher matcher(c.text, c.options);
    std::vector<std::pair<std::size_t, std::size_t>> found;
    matcher.ForEachMatch(c.line, [&](std::size_t at, std::size_t length) {
      if (length > 0) found.emplace_back(at, length);
    });
    EXPECT_EQ(found, c.matches) << c.text << " in " << c.line;
  }
}

TEST(MatchOptions, AnInvalidPatternIsRefusedWithTheLibrarysReason) {
  const MatchOptions pattern{false, true, false};
  EXPECT_EQ(PatternError("a(b", pattern), "missing ): a(b");
  EXPECT_EQ(PatternError("a(b", MatchOptions{}), "");  // a literal is never invalid
  EXPECT_EQ(PatternError("a(b)", pattern), "");
  // The repeat's minimum is above its maximum. The constructor itself throws, before there is any
  // source to search.
  EXPECT_THROW(TextSearch("x{2,1}", pattern), Exception);
}

}  // namespace
}  // namespace quarrix
