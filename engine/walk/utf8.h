// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading names as UTF-8, the encoding Linux desktops give them.
#include <cstddef>
#include <string_view>

namespace quarrix {

enum class TextEncoding {
  Ascii,  // every byte below 0x80
  Utf8,   // well-formed UTF-8 with at least one longer sequence
  Bytes,  // not well-formed UTF-8
};

// Well-formed as Unicode defines it: no overlong forms, no surrogates,
// nothing past U+10FFFF.
TextEncoding EncodingOf(std::string_view text);

// The size of the well-formed UTF-8 sequence that starts at p, or 0 when
// none does (a stray byte, or a sequence that end cuts short).
std::size_t WellFormedSizeAt(const char* p, const char* end);

struct DecodedCharacter {
  char32_t code;
  std::size_t size;  // bytes
};

// The character at text[at]; text must be well-formed UTF-8 and at inside it.
DecodedCharacter DecodeUtf8At(std::string_view text, std::size_t at);

}  // namespace quarrix
