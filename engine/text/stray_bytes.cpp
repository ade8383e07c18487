// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/text/stray_bytes.h"

#include "engine/text/byte_vector.h"
#include "engine/walk/utf8.h"

namespace quarrix {

// Finds bytes that are not well-formed UTF-8 and rewrites text so that a UTF-8 pattern engine can
// match them. The search for a stray byte skips ASCII quickly with the non-ASCII scan and checks
// sequences only where a high byte turns up. Escaping copies good sequences unchanged and records,
// for each output byte, the input offset it came from.
const char* FirstNonAscii(const char* p, const char* end) {
#if QUARRIX_VECTOR_SCAN
  using namespace byte_vector;
  constexpr auto kStep = static_cast<std::ptrdiff_t>(kWidth);
  const Bytes high = Splat(0x80);
  for (; end - p >= 4 * kStep; p += 4 * kStep) {
    const Bytes any = Load(p) | Load(p + kStep) | Load(p + 2 * kStep) | Load(p + 3 * kStep);
    // Some byte of the four vectors is high, but not which: p stays put so the next loop can
    // pinpoint it.
    if (AnySet(Equal(any & high, high))) break;
  }
  for (; end - p >= kStep; p += kStep) {
    if (const std::uint64_t mask = Positions(Equal(Load(p) & high, high))) {
      return p + FirstPosition(mask);
    }
  }
#endif
  for (; p < end; ++p) {
    if (static_cast<unsigned char>(*p) >= 0x80) return p;
  }
  return end;
}

const char* FirstStrayByte(const char* p, const char* end) {
  for (;;) {
    p = FirstNonAscii(p, end);
    if (p == end) return end;
    // Text beyond ASCII comes in runs: go through a run a character at a time.
    while (p < end && static_cast<unsigned char>(*p) >= 0x80) {
      const std::size_t size = WellFormedSizeAt(p, end);
      if (size == 0) return p;
      p += size;
    }
  }
}

EscapedText EscapeStrayBytes(std::string_view text) {
  EscapedText escaped;
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  escaped.Text.reserve(text.size() + 8);
  escaped.Origin.reserve(text.size() + 8);
  for (const char* p = begin; p < end;) {
    const auto at = static_cast<std::size_t>(p - begin);
    const std::size_t size = WellFormedSizeAt(p, end);
    if (size > 0) {
      escaped.Text.append(p, size);
      for (std::size_t i = 0; i < size; ++i) escaped.Origin.push_back(at + i);
      p += size;
      continue;
    }
    // U+10FF00 plus the byte, in UTF-8: F4 8F BC|BD|BE|BF and the low bits.
    const auto byte = static_cast<unsigned char>(*p);
    // The shift binds before the |: byte E9 gives BC|3 = BF and 80|29 = A9, so F4 8F BF A9,
    // U+10FFE9.
    escaped.Text += {'\xF4', '\x8F', static_cast<char>(0xBC | byte >> 6),
                     static_cast<char>(0x80 | (byte & 0x3F))};
    // All four bytes map to the one stray byte, so a match on them spans one byte of the input.
    escaped.Origin.insert(escaped.Origin.end(), 4, at);
    ++p;
  }
  // Lets a match that ends at the end of the escaped text look up its end offset.
  escaped.Origin.push_back(text.size());
  return escaped;
}

}  // namespace quarrix
