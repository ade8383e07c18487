// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A plain reference for the text reader and the text search, written for
// clarity and never for speed: 600-byte text-mode reads one character at a
// time, and the line-by-line search with its ring (five slots for the four
// lines before a match, by default). The fast code in the engine must
// produce exactly what these produce.
//
// Sink events are compared as text, one line per event, as the window shows
// them:
//   "FileLine" (before a file's first frame)
//   "navy \t--- BEGIN Line 7", "black \t\tsome line", "blue \t\tthe match"
// and, apart, the line number each event carries (0 for "FileLine"), and
// the line's number in the file, which counts line feeds alone.
#include <sys/types.h>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text/text_search.h"
#include "engine/text/text_stream.h"
#include "engine/text_attributes.h"

namespace quarrix::testing {

// The lines that fgets(buffer, 600) on a file opened in text mode delivers,
// each as the buffer holds it before the NUL fgets adds (so a line may itself
// hold NUL characters).
std::vector<std::string> ModelTextModeLines(std::string_view fileBytes);

// The numbers each event carries, as the sink was told them.
struct ModelNumbers {
  std::vector<std::uint64_t> Frame;
  std::vector<std::uint64_t> File;
};

// How many lines a frame shows before and after its match.
struct ModelContext {
  std::size_t Before = 4;
  std::size_t After = 4;
};

// A file's bytes as the search reads them: UTF-16 and UTF-32 with a
// byte-order mark decoded to UTF-8 (the mark dropped, each unit that is no
// character as U+FFFD), any other file as it is.
std::string ModelReadAsUtf8(std::string_view fileBytes);

// Whether text holds needle, letters folded by Unicode's simple case folding
// where both are well-formed UTF-8, a stray byte of the needle matching
// only itself; one position at a time.
bool ModelHoldsFolded(std::string_view text, std::string_view needle);

// The sink events of the text search over a file's bytes, with no quit
// request, and their line numbers when lineNumbers is given.
std::vector<std::string> ModelTextSearch(std::string_view fileBytes, std::string_view searchText,
                                         std::vector<std::uint64_t>* lineNumbers = nullptr);
// The same with the frames' context and both numbers of every event.
std::vector<std::string> ModelTextSearch(std::string_view fileBytes, std::string_view searchText,
                                         ModelContext context, ModelNumbers* numbers);

// The same with any test of a line's text (without its line feed, cut at
// its first NUL) in place of the literal search.
std::vector<std::string> ModelTextSearchWith(std::string_view fileBytes,
                                             const std::function<bool(std::string_view)>& holds,
                                             std::vector<std::uint64_t>* lineNumbers = nullptr);
// The frames the line-by-line search shows, given how it tests a line as
// read (line feed included) and a line of the after-context (without it).
std::vector<std::string> ModelFrames(std::string_view fileBytes,
                                     const std::function<bool(const std::string&)>& lineHolds,
                                     const std::function<bool(const std::string&)>& textHolds,
                                     std::vector<std::uint64_t>* lineNumbers,
                                     ModelContext context = {}, ModelNumbers* numbers = nullptr);

std::string DescribeFrameLine(std::string_view text, PaneColor color);
inline constexpr std::string_view kFileLineEvent = "FileLine";
inline constexpr std::string_view kQuitEvent = "Quit";

// Records every event as one line of text. QuitRequested answers false for
// the first questionsBeforeQuit questions and true from then on, recording
// kQuitEvent when it first answers true.
class RecordingTextSink : public TextSearchSink {
 public:
  explicit RecordingTextSink(std::size_t questionsBeforeQuit = static_cast<std::size_t>(-1))
      : questionsBeforeQuit_(questionsBeforeQuit) {}

  void FrameBegin(std::uint64_t matchLine, std::uint64_t matchFileLine) override;
  void FrameLine(std::string_view text, std::uint64_t lineNumber, std::uint64_t fileLineNumber,
                 bool holdsText) override;
  void FrameEnd() override;
  bool QuitRequested() override;

  std::vector<std::string> Events;
  std::vector<std::uint64_t> LineNumbers;
  std::vector<std::uint64_t> FileLineNumbers;
  std::size_t Questions = 0;

 private:
  void Record(std::string event, std::uint64_t lineNumber, std::uint64_t fileLineNumber);

  std::size_t questionsBeforeQuit_;
  bool fileLineRecorded_ = false;
  std::uint64_t matchLine_ = 0;
  std::uint64_t matchFileLine_ = 0;
};

// Bytes in memory, handed out at most maxChunk at a time; the read that
// would pass failAt (if set) fails with -1 instead, and so does every read
// after it.
class MemoryByteSource : public ByteSource {
 public:
  explicit MemoryByteSource(std::string_view bytes,
                            std::size_t maxChunk = static_cast<std::size_t>(-1),
                            std::size_t failAt = static_cast<std::size_t>(-1))
      : bytes_(bytes), maxChunk_(maxChunk), failAt_(failAt) {}

  ssize_t Read(char* buffer, std::size_t size) override;

 private:
  std::string_view bytes_;
  std::size_t maxChunk_;
  std::size_t failAt_;
  std::size_t position_ = 0;
  bool failed_ = false;
};

}  // namespace quarrix::testing
