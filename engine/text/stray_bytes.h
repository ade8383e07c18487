// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Bytes that are not UTF-8 (stray bytes: a Latin-1 "é", a sequence cut
// short), as patterns see them. The pattern library reads UTF-8 and would
// match such a byte with nothing, not even `.` or \W, so a line that holds
// one is given to it with each stray byte turned into a character of its
// own: a code point of the last private-use plane, which `.`, \W, \S, \D
// and negated classes match and no letter, digit or named class does.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quarrix {

// The first byte in [begin, end) that no well-formed UTF-8 sequence inside
// [begin, end) holds, or end.
const char* FirstStrayByte(const char* begin, const char* end);
// The first byte in [begin, end) outside ASCII, or end.
const char* FirstNonAscii(const char* begin, const char* end);

// text with each stray byte replaced; origin[i] is the offset in text of
// escaped byte i (origin has escaped.size() + 1 entries, the last one
// text.size()), so that a match is shown where it stands.
struct EscapedText {
  std::string Text;
  std::vector<std::size_t> Origin;
};
EscapedText EscapeStrayBytes(std::string_view text);

}  // namespace quarrix
