// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/walk/wildcard_mask.h"

#include "engine/walk/case_fold.h"
#include "engine/walk/utf8.h"

namespace quarrix {

namespace {

// One unit of a name or a mask: what "?" takes.
struct Unit {
  char32_t code;
  std::size_t size;  // bytes
};

// A name that is not UTF-8 may be in any encoding (or none), so only ASCII
// letters fold and each byte is a unit, as the C library's matching does then.
struct ByteUnits {
  static Unit At(std::string_view text, std::size_t at) {
    return {static_cast<unsigned char>(text[at]), 1};
  }
  static bool Same(char32_t a, char32_t b) {
    const auto fold = [](char32_t c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    return fold(a) == fold(b);
  }
};

struct Utf8Units {
  static Unit At(std::string_view text, std::size_t at) {
    const DecodedCharacter character = DecodeUtf8At(text, at);
    return {character.code, character.size};
  }
  // Most comparisons meet equal characters; only the others need the table.
  static bool Same(char32_t a, char32_t b) {
    return a == b || SimpleCaseFold(a) == SimpleCaseFold(b);
  }
};

// Greedy scan that, on a mismatch, only ever returns to the most recent "*"
// and lets it swallow one more unit. A later "*" can match whatever an
// earlier one could have, so older stars never need revisiting: at most
// (units of the name) * (units of the mask) steps, however many stars the
// mask holds.
template <class Units>
bool MatchesUnits(std::string_view name, std::string_view mask) {
  constexpr std::size_t kNoStar = std::string_view::npos;
  std::size_t n = 0;
  std::size_t m = 0;
  std::size_t starInMask = kNoStar;
  std::size_t nameAfterStar = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      starInMask = m++;
      nameAfterStar = n;
      continue;
    }
    if (m < mask.size()) {
      const Unit nameUnit = Units::At(name, n);
      const Unit maskUnit = mask[m] == '?' ? Unit{nameUnit.code, 1} : Units::At(mask, m);
      if (Units::Same(maskUnit.code, nameUnit.code)) {
        m += maskUnit.size;
        n += nameUnit.size;
        continue;
      }
    }
    if (starInMask == kNoStar) return false;
    m = starInMask + 1;
    nameAfterStar += Units::At(name, nameAfterStar).size;
    n = nameAfterStar;
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

}  // namespace

bool MatchesMask(std::string_view name, std::string_view mask) {
  if (mask.empty()) return false;
  // Users type "*.*" meaning "everything"; names without a dot are common here.
  if (mask == "*.*") return true;

  const TextEncoding nameEncoding = EncodingOf(name);
  const TextEncoding maskEncoding = EncodingOf(mask);
  // Both must be UTF-8 for characters to be units; ASCII needs no decoding.
  const bool characters =
      nameEncoding != TextEncoding::Bytes && maskEncoding != TextEncoding::Bytes &&
      (nameEncoding == TextEncoding::Utf8 || maskEncoding == TextEncoding::Utf8);
  return characters ? MatchesUnits<Utf8Units>(name, mask) : MatchesUnits<ByteUnits>(name, mask);
}

}  // namespace quarrix
