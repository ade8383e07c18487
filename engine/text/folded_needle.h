// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finding the search text in a stretch of bytes, ASCII letters folded.
#include <cstddef>
#include <string_view>

#include "engine/text/edge_scan.h"

namespace quarrix {

constexpr char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// The search text upper-cased, matched with ASCII letters folded and every
// other byte exact, so UTF-8 text stays intact; or, when case matters, the
// text as typed, matched exactly by the same scan. Views the text; does not
// own it.
class FoldedNeedle {
 public:
  explicit FoldedNeedle(std::string_view upper, bool foldCase = true);

  std::size_t Size() const { return upper_.size(); }

  bool MatchesAt(const char* text) const {
    if (!foldCase_) return upper_.compare(0, upper_.size(), text, upper_.size()) == 0;
    for (std::size_t i = 0; i < upper_.size(); ++i) {
      if (UpperAscii(text[i]) != upper_[i]) return false;
    }
    return true;
  }

  bool FoundIn(std::string_view text) const {
    return upper_.empty() || FindIn(text.data(), text.data() + text.size()) != nullptr;
  }

  // The first position in [begin, end) at which the needle lies wholly
  // inside [begin, end); for the empty needle, begin unless the range is
  // empty.
  const char* FindIn(const char* begin, const char* end) const;

 private:
  std::string_view upper_;
  bool foldCase_;
  ByteEdge first_, last_;
};

}  // namespace quarrix
