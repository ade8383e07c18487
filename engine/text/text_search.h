// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text search of one file: every line that holds the search text
// (by default ASCII letters folded, other bytes exact; text_matcher.h) is shown in a frame with the
// lines read before it and those read after it, four of each unless the
// options say otherwise (MatchOptions::LinesBefore, LinesAfter).
//
// A UTF-16 or UTF-32 file with a byte-order mark is read as UTF-8
// (wide_text.h). Lines are what the classic 600-byte text-mode reads
// deliver: carriage returns dropped, the first Ctrl-Z ends the file, at most
// 599 characters or up to and including a line feed, a line's text ends at
// its first NUL.
// The search reads large blocks, looks for the text in the bytes and builds
// only the lines it shows; what it shows is exactly what the line-by-line
// algorithm shows.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/search_criteria.h"
#include "engine/text/text_matcher.h"
#include "engine/text/text_stream.h"

namespace quarrix {

// Receives what the search found in one file, frame by frame: the line
// number of the match, then the frame's lines in order, then its end. The
// sink decides how a frame looks; the search only says what is in it.
//
// Every line comes with two numbers. The frame's number counts each piece
// of a line longer than 599 characters as a line of its own, as the frames
// always have; the file's own number counts line feeds alone, as an editor
// does, so that it still points at the right line after a long one.
class TextSearchSink {
 public:
  virtual ~TextSearchSink() = default;
  // A frame starts; matchLine is the number of the line that holds the text,
  // matchFileLine its number in the file.
  virtual void FrameBegin(std::uint64_t matchLine, std::uint64_t matchFileLine) = 0;
  // One line of the frame: up to LinesBefore read before the match, the
  // match, and up to LinesAfter read after it. text is the line's text (no
  // line feed, cut at its first NUL). holdsText is true for the match and
  // for a line after it that holds the text too; a line before the match
  // never counts, since the frame shows it as context. A line before the
  // match may come from an earlier part of the file than the lines just
  // above the match, so each line carries its own numbers.
  virtual void FrameLine(std::string_view text, std::uint64_t lineNumber,
                         std::uint64_t fileLineNumber, bool holdsText) = 0;
  virtual void FrameEnd() = 0;
  // Asked before every frame and after every block read between frames (a
  // frame, once begun, is reported whole); once it answers true nothing more
  // is reported for the file.
  virtual bool QuitRequested() = 0;
};

enum class TextSearchOutcome {
  Searched,    // read to its end
  Quit,        // ended early on a quit request
  ReadFailed,  // a read failed (TextSearch::ReadError says how); what was
               // read before it was searched and reported
};

// One search text over many files, one file at a time; belongs to one thread.
// Its read buffer is kept from file to file.
class TextSearch {
 public:
  // searchText must not be empty (an empty one would match every line, as
  // the substring test of the classic search does).
  explicit TextSearch(std::string_view searchText,
                      std::size_t blockSize = TextStream::kDefaultBlockSize);
  // The same with the user's choice of how the text is compared; throws
  // Exception for a pattern that does not compile (PatternError).
  TextSearch(std::string_view searchText, const MatchOptions& options,
             std::size_t blockSize = TextStream::kDefaultBlockSize);

  // What decides whether a line holds the text; the front ends ask it
  // where a shown line's matches are.
  const TextMatcher& Matcher() const { return matcher_; }

  // Searches what the source delivers: a file opened by the caller, or
  // bytes from memory (tests, fuzzing).
  TextSearchOutcome SearchSource(ByteSource& source, TextSearchSink& sink);
  // After ReadFailed: the errno value of the read that failed.
  int ReadError() const { return readError_; }

 private:
  TextMatcher matcher_;
  std::size_t linesBefore_;
  std::size_t linesAfter_;
  std::size_t blockSize_;
  std::vector<char> buffer_;
  int readError_ = 0;
};

}  // namespace quarrix
