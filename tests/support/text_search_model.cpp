// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/text_search_model.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include "engine/walk/case_fold.h"
#include "engine/walk/utf8.h"

namespace quarrix::testing {
namespace {

// Works out, step by step, which events a text search must report for a file's bytes, and offers a
// sink and a byte source for running the real search on the same data. The bytes are decoded to
// UTF-8, cut into lines as fgets would deliver them, and passed through one scan that keeps
// earlier lines in a ring and opens a frame at a match; the search functions differ only in the
// tests they hand to that scan. The sink words its events with the same formatter as the scan, so
// the two lists can be compared directly.
constexpr std::size_t kReadBufferSize = 600;

// What the C string in the read buffer holds: the line up to its first NUL.
std::string CString(const std::string& line) { return std::string(line.c_str()); }

std::string WithoutLineFeed(std::string text) {
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// The folding of the well-formed character at text[at] and its size, or
// size 0 for a stray byte.
std::pair<char32_t, std::size_t> FoldedAt(std::string_view text, std::size_t at) {
  const std::size_t size = WellFormedSizeAt(text.data() + at, text.data() + text.size());
  if (size == 0) return {0, 0};
  return {SimpleCaseFold(DecodeUtf8At(text, at).code), size};
}

// Walks both strings one character at a time with separate positions, since characters that fold
// alike may differ in size: the Kelvin sign in the text takes three bytes, the needle's k one.
bool MatchesAt(std::string_view text, std::size_t at, std::string_view needle) {
  for (std::size_t n = 0; n < needle.size();) {
    if (at == text.size()) return false;
    const auto [want, wantSize] = FoldedAt(needle, n);
    if (wantSize == 0) {  // a stray byte of the needle: that byte only
      // This may match a byte inside a well-formed character of the text: the needle byte A9 is
      // found in é, which is C3 A9.
      if (text[at++] != needle[n++]) return false;
      continue;
    }
    const auto [got, gotSize] = FoldedAt(text, at);
    if (gotSize == 0 || got != want) return false;
    at += gotSize;
    n += wantSize;
  }
  return true;
}

}  // namespace

bool ModelHoldsFolded(std::string_view text, std::string_view needle) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (MatchesAt(text, at, needle)) return true;
  }
  // Reached with an empty needle only when the text is empty too; in any other text the loop finds
  // it at position 0.
  return needle.empty();
}

namespace {

// Expects a code point that is no surrogate and at most 10FFFF, which the caller ensures by
// passing U+FFFD in place of others. U+20AC, for instance, comes out as E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
  const auto byte = [&](char32_t b) { out += static_cast<char>(b); };
  if (c < 0x80) {
    byte(c);
  } else if (c < 0x800) {
    byte(0xC0 | c >> 6), byte(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    byte(0xE0 | c >> 12), byte(0x80 | (c >> 6 & 0x3F)), byte(0x80 | (c & 0x3F));
  } else {
    byte(0xF0 | c >> 18), byte(0x80 | (c >> 12 & 0x3F)), byte(0x80 | (c >> 6 & 0x3F));
    byte(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string ModelReadAsUtf8(std::string_view fileBytes) {
  const auto starts = [&](std::string_view mark) {
    return fileBytes.substr(0, mark.size()) == mark;
  };
  std::size_t unitSize = 0;
  bool bigEndian = false;
  // Must be tested before the two-byte mark FF FE, with which these four bytes also start. The
  // explicit length keeps the NULs in the mark.
  if (starts(std::string_view("\xFF\xFE\0\0", 4))) {
    unitSize = 4;
  } else if (starts(std::string_view("\0\0\xFE\xFF", 4))) {
    unitSize = 4, bigEndian = true;
  } else if (starts("\xFF\xFE")) {
    unitSize = 2;
  } else if (starts("\xFE\xFF")) {
    unitSize = 2, bigEndian = true;
  } else {
    return std::string(fileBytes);
  }
  std::vector<char32_t> units;
  for (std::size_t at = unitSize; at + unitSize <= fileBytes.size(); at += unitSize) {
    char32_t unit = 0;
    for (std::size_t i = 0; i < unitSize; ++i) {
      // Takes the most significant byte first: in little-endian UTF-16, 41 00 is read as 00, then
      // 41, giving 0x0041.
      const std::size_t byte = bigEndian ? at + i : at + unitSize - 1 - i;
      unit = unit << 8 | static_cast<unsigned char>(fileBytes[byte]);
    }
    units.push_back(unit);
  }
  const bool oddBytesLeft = (fileBytes.size() - unitSize) % unitSize != 0;
  std::string text;
  const auto surrogate = [](char32_t u) { return u >= 0xD800 && u <= 0xDFFF; };
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char32_t u = units[i];
    const bool high = u >= 0xD800 && u <= 0xDBFF;
    // Only UTF-16 joins a high and a low surrogate, and the low one is consumed here: D83D DE00
    // gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A surrogate without its partner, or any in UTF-32,
    // becomes U+FFFD below.
    if (unitSize == 2 && high && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      AppendUtf8(text, 0x10000 + ((u - 0xD800) << 10) + (units[++i] - 0xDC00));
    } else {
      AppendUtf8(text, surrogate(u) || u > 0x10FFFF ? 0xFFFD : u);
    }
  }
  if (oddBytesLeft) AppendUtf8(text, 0xFFFD);
  return text;
}

std::vector<std::string> ModelTextModeLines(std::string_view fileBytes) {
  std::vector<std::string> lines;
  std::string line;
  for (const char c : fileBytes) {
    if (c == 26) break;     // Ctrl-Z: the end of the file in text mode
    if (c == 13) continue;  // carriage returns are dropped
    line += c;
    // One byte of the buffer is for the NUL, so 599 characters fill it. A line of 599 letters and
    // a line feed is therefore delivered as two: the letters, then the line feed alone.
    if (c == '\n' || line.size() == kReadBufferSize - 1) {
      lines.push_back(line);
      line.clear();
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::string DescribeFrameLine(std::string_view text, PaneColor color) {
  std::string name = color == clNavy    ? "navy"
                     : color == clBlue  ? "blue"
                     : color == clBlack ? "black"
                                        : "other";
  return name.append(" ").append(text);
}

std::vector<std::string> ModelTextSearch(std::string_view fileBytes, std::string_view searchText,
                                         std::vector<std::uint64_t>* lineNumbers) {
  // The scan tests the line with its line feed.
  return ModelFrames(
      fileBytes,
      [&](const std::string& line) { return ModelHoldsFolded(CString(line), searchText); },
      [&](const std::string& text) { return ModelHoldsFolded(text, searchText); }, lineNumbers);
}

std::vector<std::string> ModelTextSearch(std::string_view fileBytes, std::string_view searchText,
                                         ModelContext context, ModelNumbers* numbers) {
  return ModelFrames(
      fileBytes,
      [&](const std::string& line) { return ModelHoldsFolded(CString(line), searchText); },
      [&](const std::string& text) { return ModelHoldsFolded(text, searchText); }, nullptr, context,
      numbers);
}

std::vector<std::string> ModelTextSearchWith(std::string_view fileBytes,
                                             const std::function<bool(std::string_view)>& holds,
                                             std::vector<std::uint64_t>* lineNumbers) {
  // The line feed is removed so that holds sees a scanned line in the same form as one of the
  // after-context.
  return ModelFrames(
      fileBytes, [&](const std::string& line) { return holds(WithoutLineFeed(CString(line))); },
      [&](const std::string& text) { return holds(text); }, lineNumbers);
}

std::vector<std::string> ModelFrames(std::string_view fileBytes,
                                     const std::function<bool(const std::string&)>& lineHolds,
                                     const std::function<bool(const std::string&)>& textHolds,
                                     std::vector<std::uint64_t>* lineNumbers, ModelContext context,
                                     ModelNumbers* numbers) {
  const std::vector<std::string> lines = ModelTextModeLines(ModelReadAsUtf8(fileBytes));
  // The file's own number of each line read: one more after each line feed.
  std::vector<std::uint64_t> fileNumberOf;
  std::uint64_t fileLine = 1;
  for (const std::string& line : lines) {
    fileNumberOf.push_back(fileLine);
    // No line is empty, as each is stored only after a character was added, so back() is valid.
    // The parts of a line cut by the buffer size share one file number.
    if (line.back() == '\n') ++fileLine;
  }
  std::vector<std::string> events;
  ModelNumbers recorded;
  const auto record = [&](std::string event, std::uint64_t number, std::uint64_t fileNumber) {
    events.push_back(std::move(event));
    recorded.Frame.push_back(number);
    recorded.File.push_back(fileNumber);
  };
  const auto fileNumber = [&](std::uint64_t number) { return fileNumberOf[number - 1]; };

  std::size_t nextRead = 0;
  const auto readLine = [&](std::string& line) {
    if (nextRead == lines.size()) return false;
    line = lines[nextRead++];
    return true;
  };

  const std::size_t ringSlots = context.Before + 1;
  std::vector<std::string> ring(ringSlots);
  std::vector<std::uint64_t> ringNumbers(ringSlots);
  std::size_t writePosition = 0;
  std::size_t filledSlots = 0;
  std::uint64_t lineCounter = 0;
  bool fileLineWritten = false;
  std::string line;
  while (readLine(line)) {
    ++lineCounter;
    const std::size_t current = writePosition;
    ring[current] = line;
    ringNumbers[current] = lineCounter;
    writePosition = (writePosition + 1) % ringSlots;
    filledSlots = std::min(filledSlots + 1, ringSlots);
    if (!lineHolds(line)) continue;

    if (!fileLineWritten) {
      record(std::string(kFileLineEvent), 0, 0);
      fileLineWritten = true;
    }
    const std::uint64_t matchLine = lineCounter;
    record(DescribeFrameLine("\t--- BEGIN Line " + std::to_string(matchLine), clNavy), matchLine,
           fileNumber(matchLine));
    for (std::size_t i = 0; i < ringSlots; ++i) {
      const std::size_t slot = (writePosition + i) % ringSlots;
      if (slot >= filledSlots) continue;  // not yet read from this file: shown as nothing
      record(DescribeFrameLine("\t\t" + WithoutLineFeed(CString(ring[slot])),
                               slot == current ? clBlue : clBlack),
             ringNumbers[slot], fileNumber(ringNumbers[slot]));
    }
    for (std::size_t i = 0; i < context.After && readLine(line); ++i) {
      ++lineCounter;
      const std::string text = WithoutLineFeed(CString(line));
      record(DescribeFrameLine("\t\t" + text, textHolds(text) ? clBlue : clBlack), lineCounter,
             fileNumber(lineCounter));
    }
    record(DescribeFrameLine("\t--- END", clNavy), matchLine, fileNumber(matchLine));
  }
  // Copied before the move below, which may leave recorded without its numbers.
  if (lineNumbers != nullptr) *lineNumbers = recorded.Frame;
  if (numbers != nullptr) *numbers = std::move(recorded);
  return events;
}

void RecordingTextSink::Record(std::string event, std::uint64_t lineNumber,
                               std::uint64_t fileLineNumber) {
  Events.push_back(std::move(event));
  LineNumbers.push_back(lineNumber);
  FileLineNumbers.push_back(fileLineNumber);
}

void RecordingTextSink::FrameBegin(std::uint64_t matchLine, std::uint64_t matchFileLine) {
  if (!fileLineRecorded_) {
    Record(std::string(kFileLineEvent), 0, 0);
    fileLineRecorded_ = true;
  }
  matchLine_ = matchLine;
  matchFileLine_ = matchFileLine;
  Record(DescribeFrameLine("\t--- BEGIN Line " + std::to_string(matchLine), clNavy), matchLine,
         matchFileLine);
}

void RecordingTextSink::FrameLine(std::string_view text, std::uint64_t lineNumber,
                                  std::uint64_t fileLineNumber, bool holdsText) {
  Record(DescribeFrameLine("\t\t" + std::string(text), holdsText ? clBlue : clBlack), lineNumber,
         fileLineNumber);
}

void RecordingTextSink::FrameEnd() {
  Record(DescribeFrameLine("\t--- END", clNavy), matchLine_, matchFileLine_);
}

bool RecordingTextSink::QuitRequested() {
  ++Questions;
  if (Questions <= questionsBeforeQuit_) return false;
  // Adds to Events alone, so from here on it is one longer than the number lists. With two
  // questions before the quit, the third records it and the fourth just answers true.
  if (Questions == questionsBeforeQuit_ + 1) Events.emplace_back(kQuitEvent);
  return true;
}

ssize_t MemoryByteSource::Read(char* buffer, std::size_t size) {
  if (failed_) {
    errno = EIO;
    return -1;
  }
  const std::size_t count = std::min({size, maxChunk_, bytes_.size() - position_});
  // Counts at least one byte, so that a failure set exactly at the end still comes: with 10 bytes
  // and failAt 10, reading all 10 succeeds and the next read fails. A read that would cross failAt
  // delivers nothing.
  if (failAt_ < position_ + std::max<std::size_t>(count, 1)) {
    failed_ = true;
    errno = EIO;
    return -1;
  }
  if (count > 0) std::memcpy(buffer, bytes_.data() + position_, count);
  position_ += count;
  return static_cast<ssize_t>(count);
}

}  // namespace quarrix::testing
