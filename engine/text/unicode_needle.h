// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finding the search text with Unicode's simple case folding (case_fold.h),
// the rule of the name masks and of patterns: a well-formed UTF-8 character
// matches every character that folds alike ("é" and "É", "k", "K" and the
// Kelvin sign), whose UTF-8 may be longer or shorter. A byte of the search
// text that is not UTF-8 matches that same byte only.
#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/text/edge_scan.h"

namespace quarrix {

// The only letters outside ASCII that fold to one inside it are the Kelvin
// sign (to k) and the long s (to s). Where in [begin, end) the first of them
// may stand (its first two bytes are there), or end: one pass, as fast as
// the scan.
const char* FindFoldIntoAscii(const char* begin, const char* end);

struct LiteralMatch {
  const char* At = nullptr;  // nullptr: none
  std::size_t Size = 0;
};

class UnicodeNeedle {
 public:
  // text must not be empty.
  explicit UnicodeNeedle(std::string_view text);

  // The fewest and the most bytes a match takes.
  std::size_t MinSize() const { return minSize_; }
  std::size_t MaxSize() const { return maxSize_; }
  // The leftmost match that lies wholly inside [begin, end).
  LiteralMatch FindIn(const char* begin, const char* end) const;

 private:
  struct Unit {
    char32_t Folded;  // a character's folding, or the byte itself
    bool IsByte;
    std::size_t MinSize, MaxSize;
  };
  // The size of the match of units [from, to) that starts at p, 0 if none.
  std::size_t MatchForward(std::size_t from, std::size_t to, const char* p, const char* end) const;
  // The start of the match of units [0, to) that ends at p, or nullptr.
  const char* MatchBackward(std::size_t to, const char* p, const char* begin) const;

  std::vector<Unit> units_;
  std::size_t minSize_ = 0, maxSize_ = 0;
  // The scan looks for a run of units whose every form has the same size,
  // so that two of its bytes lie a fixed distance apart; the units before
  // it are matched backwards from it.
  std::size_t runFrom_ = 0, runTo_ = 0, runBytes_ = 0;
  std::size_t minBefore_ = 0, minAfter_ = 0;
  ByteEdge first_, last_;
};

}  // namespace quarrix
