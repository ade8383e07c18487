// SPDX-License-Identifier: GPL-3.0-or-later
// UTF-16 and UTF-32 files, known by their byte-order mark, are searched as
// the same text in UTF-8 would be; every other file reads as it is.
#include "engine/text/wide_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "engine/text/text_search.h"
#include "tests/support/text_search_model.h"

namespace quarrix {
namespace {

using testing::MemoryByteSource;
using testing::ModelReadAsUtf8;
using testing::ModelTextSearch;
using testing::RecordingTextSink;
using namespace std::string_literals;

// Code units as a file of the form holds them, with its mark.
std::string Encoded(WideForm form, const std::vector<char32_t>& units) {
  // Width and byte order are independent, so two flags cover all four forms.
  const bool wide = form == WideForm::Utf32Le || form == WideForm::Utf32Be;
  const bool big = form == WideForm::Utf16Be || form == WideForm::Utf32Be;
  std::string bytes;
  const auto put = [&](char32_t unit) {
    const int size = wide ? 4 : 2;
    for (int i = 0; i < size; ++i) {
      // Byte i is taken from the top down for big-endian and from the bottom up for little-endian:
      // in UTF-16, 0xFEFF gives FE FF with shifts 8, 0 and FF FE with shifts 0, 8.
      const int shift = 8 * (big ? size - 1 - i : i);
      bytes += static_cast<char>(unit >> shift & 0xFF);
    }
  };
  // The mark goes through the same lambda as the text, so its bytes show the order and width of
  // what follows.
  put(0xFEFF);
  for (const char32_t unit : units) put(unit);
  return bytes;
}

// Text as UTF-16 code units (pairs for characters past U+FFFF).
std::vector<char32_t> Utf16Units(const std::u32string& text) {
  std::vector<char32_t> units;
  for (const char32_t c : text) {
    if (c < 0x10000) {
      units.push_back(c);
    } else {
      // U+1D11E leaves 0xD11E after the subtraction: its upper ten bits, 0x34, give 0xD834 and its
      // lower ten, 0x11E, give 0xDD1E.
      units.push_back(0xD800 + ((c - 0x10000) >> 10));
      units.push_back(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  return units;
}

// Drains the source through a fresh WideTextSource and returns what arrived before the end or a
// failure. The error is written only on failure, so callers set it beforehand.
std::string ReadAll(ByteSource& source, std::size_t size, int* error = nullptr) {
  WideTextSource text(source);
  std::string out;
  std::vector<char> buffer(size);
  for (;;) {
    const ssize_t got = text.Read(buffer.data(), size);
    // errno is saved at once, before another call can change it.
    if (got < 0 && error != nullptr) *error = errno;
    if (got <= 0) return out;
    out.append(buffer.data(), static_cast<std::size_t>(got));
  }
}

// The UTF-32 little-endian mark, FF FE 00 00, begins with the whole UTF-16 one, so two bytes alone
// cannot tell these forms apart.
constexpr WideForm kForms[] = {WideForm::Utf16Le, WideForm::Utf16Be, WideForm::Utf32Le,
                               WideForm::Utf32Be};
// Used both for the source's reads and for the caller's buffer: 1, 3 and 5 split marks, code units
// and multi-byte characters at varying places, while 4096 takes each text here whole.
constexpr std::size_t kSizes[] = {1, 2, 3, 5, 4096};

TEST(WideText, EachByteOrderReadsAsUtf8) {
  // Latin, Greek, a character past U+FFFF, a carriage return, a NUL and
  // Ctrl-Z: the text-mode rules apply to the decoded text.
  const std::u32string text = U"hello wörld\r\nΣίσυφος 𝄞 clef\nnul\0here\nend\x1A gone"s;
  // The NUL is added by count, because a plain literal would end the string there.
  const std::string utf8 =
      "hello w\xC3\xB6rld\r\n\xCE\xA3\xCE\xAF\xCF\x83\xCF\x85\xCF\x86\xCE\xBF\xCF\x82 "
      "\xF0\x9D\x84\x9E clef\nnul" +
      std::string(1, '\0') + "here\nend\x1A gone";
  for (const WideForm form : kForms) {
    const bool utf16 = form == WideForm::Utf16Le || form == WideForm::Utf16Be;
    const std::string bytes =
        Encoded(form, utf16 ? Utf16Units(text) : std::vector<char32_t>(text.begin(), text.end()));
    for (const std::size_t chunk : kSizes) {
      for (const std::size_t size : kSizes) {
        MemoryByteSource source(bytes, chunk);
        ASSERT_EQ(ReadAll(source, size), utf8)
            << "form " << static_cast<int>(form) << ", reads of " << chunk << ", asked " << size;
      }
    }
    // The needles differ in case from the text or lie past the four-byte character, the NUL and
    // the Ctrl-Z.
    for (const char* needle : {"HELLO", "clef", "here", "gone"}) {
      MemoryByteSource source(bytes, 3);
      RecordingTextSink sink;
      // The search gets the raw encoded bytes, so it has to decode them itself to report the same
      // events as for the UTF-8 text.
      ASSERT_EQ(TextSearch(needle, 64).SearchSource(source, sink), TextSearchOutcome::Searched);
      EXPECT_EQ(sink.Events, ModelTextSearch(utf8, needle)) << needle;
    }
  }
}

TEST(WideText, UnitsThatAreNoCharacterBecomeReplacementsAndTheRestIsKept) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    const char* name;
    std::string bytes;
    std::string utf8;
  };
  // A broken unit costs one replacement, however many bytes are left over, and must not swallow
  // its neighbour: after the lone 0xD800, 0xD834 still has to pair with 0xDD1E.
  const Case cases[] = {
      {"lone high surrogate", Encoded(WideForm::Utf16Le, {'a', 0xD800, 'b', '\n'}),
       "a" + fffd + "b\n"},
      {"lone low surrogate", Encoded(WideForm::Utf16Be, {'a', 0xDC00, 'b'}), "a" + fffd + "b"},
      {"high surrogate at the end", Encoded(WideForm::Utf16Le, {'a', 0xDBFF}), "a" + fffd},
      {"two high surrogates, then a pair",
       Encoded(WideForm::Utf16Be, {0xD800, 0xD834, 0xDD1E, 'z'}), fffd + "\xF0\x9D\x84\x9Ez"},
      {"odd trailing byte", Encoded(WideForm::Utf16Le, {'a', 'b'}) + "c", "ab" + fffd},
      {"mark and one byte", std::string("\xFE\xFF", 2) + "x", fffd},
      {"UTF-32 past U+10FFFF", Encoded(WideForm::Utf32Le, {'a', 0x110000, 'b'}), "a" + fffd + "b"},
      {"UTF-32 surrogate", Encoded(WideForm::Utf32Be, {0xDFFF, 'b'}), fffd + "b"},
      {"UTF-32 with three bytes over", Encoded(WideForm::Utf32Be, {'a'}) + "xyz", "a" + fffd},
      {"mark alone", Encoded(WideForm::Utf16Le, {}), ""},
  };
  for (const Case& c : cases) {
    // The model is held to the same handwritten results, since the read error test takes its
    // expectations from it.
    EXPECT_EQ(ModelReadAsUtf8(c.bytes), c.utf8) << c.name;
    for (const std::size_t chunk : kSizes) {
      for (const std::size_t size : kSizes) {
        MemoryByteSource source(c.bytes, chunk);
        ASSERT_EQ(ReadAll(source, size), c.utf8)
            << c.name << ", reads of " << chunk << ", asked " << size;
      }
    }
  }
}

TEST(WideText, FilesWithoutAWideMarkReadAsTheyAre) {
  // Several cases are beginnings or near misses of a mark. A lone FF may still become one, so it
  // can be passed on only once the next byte or the end has settled the matter.
  const std::string cases[] = {
      "",
      "\xFF",
      "\xFE",
      std::string("\0\0", 2),
      std::string("\0\0\xFE", 3),
      std::string("\0\0\xFF\xFE", 4),
      "\xFE\xFE\xFF",
      "\xEF\xBB\xBFUTF-8 keeps its mark\n",
      "h\0e\0l\0l\0o\0",
      "plain text\n",
  };
  for (const std::string& bytes : cases) {
    for (const std::size_t chunk : kSizes) {
      for (const std::size_t size : kSizes) {
        MemoryByteSource source(bytes, chunk);
        ASSERT_EQ(ReadAll(source, size), bytes) << "reads of " << chunk << ", asked " << size;
      }
    }
  }
}

TEST(WideText, ReadErrorsPassThrough) {
  const std::string wide = Encoded(WideForm::Utf16Le, Utf16Units(U"one\ntwo\nthree\n"));
  for (const std::string& bytes : {wide, std::string("plain\ntext\n"), std::string("\xFF")}) {
    // Each offset gets its turn, so the failure also falls inside the mark and between the two
    // bytes of a unit.
    for (std::size_t failAt = 0; failAt < bytes.size(); ++failAt) {
      MemoryByteSource source(bytes, 3, failAt);
      int error = 0;
      const std::string got = ReadAll(source, 4096, &error);
      EXPECT_EQ(error, EIO) << "fails at " << failAt;
      // Only a prefix is required, so how much arrives before the error is left open. A unit cut
      // by the failure must not turn into a replacement character, as the full text has none
      // there.
      EXPECT_EQ(ModelReadAsUtf8(bytes).compare(0, got.size(), got), 0) << "fails at " << failAt;
    }
  }
}

}  // namespace
}  // namespace quarrix
