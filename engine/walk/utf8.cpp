// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/walk/utf8.h"

namespace quarrix {

// Needs p < end: the lead byte is read before any length check.
std::size_t WellFormedSizeAt(const char* p, const char* end) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(p[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  // The lead byte tells the length and narrows the second byte's range.
  std::size_t size = 0;
  unsigned char low = 0x80, high = 0xBF;
  // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
  if (lead >= 0xC2 && lead <= 0xDF) {
    size = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    size = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    size = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
  } else {
    return 0;
  }
  // The length is tested first, so byte(1) is not read past end. For E0 80 80, low is 0xA0 and the
  // second byte 0x80 falls below it, giving 0.
  if (static_cast<std::size_t>(end - p) < size || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t k = 2; k < size; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return 0;
  }
  return size;
}

// The answer starts as Ascii, which empty text keeps, rises to Utf8 at the first byte from 0x80
// up, and becomes Bytes at the first malformed sequence, where the scan ends.
TextEncoding EncodingOf(std::string_view text) {
  TextEncoding encoding = TextEncoding::Ascii;
  const char* const end = text.data() + text.size();
  for (const char* p = text.data(); p < end;) {
    if (static_cast<unsigned char>(*p) < 0x80) {
      ++p;
      continue;
    }
    encoding = TextEncoding::Utf8;
    const std::size_t size = WellFormedSizeAt(p, end);
    if (size == 0) return TextEncoding::Bytes;
    p += size;
  }
  return encoding;
}

DecodedCharacter DecodeUtf8At(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) {
    return static_cast<char32_t>(static_cast<unsigned char>(text[i]));
  };
  const char32_t lead = byte(at);
  if (lead < 0x80) return {lead, 1};
  const std::size_t size = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  // The shift leaves the lead's payload bits: masks 0x1F, 0x0F and 0x07 for sizes 2, 3 and 4. E2
  // 82 AC gives 0x2, then 0x82, then 0x20AC.
  char32_t code = lead & (0x7F >> size);
  for (std::size_t k = 1; k < size; ++k) code = code << 6 | (byte(at + k) & 0x3F);
  return {code, size};
}

}  // namespace quarrix
