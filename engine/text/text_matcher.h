// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TextMatcher: whether a line's text holds the search text, in the way the
// user asked for (search_criteria.h's MatchOptions):
// - a literal, letters folded by Unicode's simple case folding unless case
//   matters (unicode_needle.h), found by the vector scan; a text of ASCII
//   letters other than k and s needs only ASCII letters folded
//   (folded_needle.h);
// - the same literal, counted only where neither side touches a word
//   character: an ASCII letter, digit or '_', as \b of a pattern counts;
// - a regular expression (RE2 syntax, linear time whatever the pattern),
//   letters folded unless case matters, UTF-8 aware; a byte that is not
//   UTF-8 is a character of its own, which no letter matches
//   (stray_bytes.h).
// A line's text never holds a line feed, so a pattern never matches one.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/search_criteria.h"
#include "engine/text/folded_needle.h"
#include "engine/text/unicode_needle.h"

namespace re2 {
class RE2;
}

namespace quarrix {

// Why a pattern does not compile, in the library's words; empty when it
// does, and for a search text that is no pattern.
std::string PatternError(std::string_view searchText, const MatchOptions& options);

class TextMatcher {
 public:
  // Throws Exception with PatternError's reason for a pattern that does not
  // compile. Holds its own copy of the text.
  TextMatcher(std::string_view searchText, const MatchOptions& options);
  ~TextMatcher();
  TextMatcher(const TextMatcher&) = delete;
  TextMatcher& operator=(const TextMatcher&) = delete;

  bool IsPattern() const { return options_.Pattern; }
  // A literal whose first candidate inside a piece settles the piece: the
  // scan alone decides, and nothing but the scan runs.
  bool ScanDecides() const { return !options_.Pattern && !options_.WholeWords; }
  // For a literal: the leftmost match wholly inside [begin, end).
  // holdsFoldIntoAscii tells whether the range may hold a letter that folds
  // into ASCII (FindFoldIntoAscii); only asked when LiteralFoldsIntoAscii().
  LiteralMatch FindLiteral(const char* begin, const char* end, bool holdsFoldIntoAscii) const;
  // Whether a letter outside ASCII may match the literal's k or s.
  bool LiteralFoldsIntoAscii() const { return unicode_ && asciiText_; }
  // The fewest and the most bytes a literal's match takes.
  std::size_t MinLiteralSize() const { return unicode_ ? unicode_->MinSize() : needle_.Size(); }
  std::size_t MaxLiteralSize() const { return unicode_ ? unicode_->MaxSize() : needle_.Size(); }

  // Whether a line's text holds a match.
  bool FoundIn(std::string_view text) const;
  // Calls found(at, length) for each match in a line's text, left to right,
  // none overlapping another; an empty match is reported once where it is.
  void ForEachMatch(std::string_view text,
                    const std::function<void(std::size_t at, std::size_t length)>& found) const;

  // For a pattern: the start of the leftmost match on one line within
  // [from, to), whose bytes stand in a buffer that runs from context to
  // contextEnd (what lies around [from, to) settles ^, $ and \b); nullptr when
  // there is none. A match that a piece of a line (cut at 599 bytes or at a
  // NUL) holds is found here when the piece is a whole line without a NUL
  // or a stray byte, or when the pattern looks at nothing around it
  // (!LooksAround()) and the text is ASCII.
  const char* FindOnLines(const char* context, const char* from, const char* to,
                          const char* contextEnd) const;
  // Whether the pattern may look at what surrounds a match (^, $, \b and the
  // like, also the whole-words rule), so that a piece cut from a longer line
  // may hold a match that the line does not.
  bool LooksAround() const { return looksAround_; }
  // The library's literal prefilter: a text that every match of the pattern
  // holds (ASCII, found with ASCII letters folded), so that the vector scan
  // finds the candidates; null when the pattern has none.
  const FoldedNeedle* Atom() const { return atom_ ? &*atom_ : nullptr; }
  // Whether a match may hold the atom with a letter folded from outside
  // ASCII (the Kelvin sign for k, the long s for s), which the scan cannot
  // see; then the scan must not be trusted where the text holds one.
  bool AtomFoldsBeyondAscii() const { return atomFoldsBeyondAscii_; }

 private:
  bool WholeWordAt(std::string_view text, std::size_t at, std::size_t size) const;
  LiteralMatch FindLiteralIn(const char* begin, const char* end) const;
  void ForEachPatternMatch(
      std::string_view text,
      const std::function<void(std::size_t at, std::size_t length)>& found) const;

  std::string text_;  // upper-cased for a folded literal
  MatchOptions options_;
  FoldedNeedle needle_;
  // A folded literal that a text beyond ASCII may match; for one of ASCII
  // (asciiText_), only where a letter folds into ASCII.
  std::optional<UnicodeNeedle> unicode_;
  bool asciiText_ = true;
  std::unique_ptr<re2::RE2> pattern_;
  int group_ = 0;  // the capture that is the match itself
  bool looksAround_ = false;
  std::string atomText_;  // upper-cased
  std::optional<FoldedNeedle> atom_;
  bool atomFoldsBeyondAscii_ = false;
};

}  // namespace quarrix
