// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/text_search_model.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace quarrix::testing {
namespace {

constexpr std::size_t kReadBufferSize = 600;

std::string UpperCased(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

// What the C string in the read buffer holds: the line up to its first NUL.
std::string CString(const std::string& line) { return std::string(line.c_str()); }

std::string WithoutLineFeed(std::string text) {
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

bool Contains(const std::string& text, const std::string& upperNeedle) {
  return UpperCased(text).find(upperNeedle) != std::string::npos;
}

}  // namespace

std::vector<std::string> ModelTextModeLines(std::string_view fileBytes) {
  std::vector<std::string> lines;
  std::string line;
  for (const char c : fileBytes) {
    if (c == 26) break;     // Ctrl-Z: the end of the file in text mode
    if (c == 13) continue;  // carriage returns are dropped
    line += c;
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
  const std::string needle = UpperCased(searchText);
  // The scan tests the line with its line feed.
  return ModelFrames(
      fileBytes, [&](const std::string& line) { return Contains(CString(line), needle); },
      [&](const std::string& text) { return Contains(text, needle); }, lineNumbers);
}

std::vector<std::string> ModelTextSearch(std::string_view fileBytes, std::string_view searchText,
                                         ModelContext context, ModelNumbers* numbers) {
  const std::string needle = UpperCased(searchText);
  return ModelFrames(
      fileBytes, [&](const std::string& line) { return Contains(CString(line), needle); },
      [&](const std::string& text) { return Contains(text, needle); }, nullptr, context, numbers);
}

std::vector<std::string> ModelTextSearchWith(std::string_view fileBytes,
                                             const std::function<bool(std::string_view)>& holds,
                                             std::vector<std::uint64_t>* lineNumbers) {
  return ModelFrames(
      fileBytes, [&](const std::string& line) { return holds(WithoutLineFeed(CString(line))); },
      [&](const std::string& text) { return holds(text); }, lineNumbers);
}

std::vector<std::string> ModelFrames(std::string_view fileBytes,
                                     const std::function<bool(const std::string&)>& lineHolds,
                                     const std::function<bool(const std::string&)>& textHolds,
                                     std::vector<std::uint64_t>* lineNumbers, ModelContext context,
                                     ModelNumbers* numbers) {
  const std::vector<std::string> lines = ModelTextModeLines(fileBytes);
  // The file's own number of each line read: one more after each line feed.
  std::vector<std::uint64_t> fileNumberOf;
  std::uint64_t fileLine = 1;
  for (const std::string& line : lines) {
    fileNumberOf.push_back(fileLine);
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
  if (Questions == questionsBeforeQuit_ + 1) Events.emplace_back(kQuitEvent);
  return true;
}

ssize_t MemoryByteSource::Read(char* buffer, std::size_t size) {
  if (failed_) {
    errno = EIO;
    return -1;
  }
  const std::size_t count = std::min({size, maxChunk_, bytes_.size() - position_});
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
