#include "engine/wildcard_mask.h"

namespace quarrix {

namespace {

// Only ASCII letters fold: the other bytes of a name may belong to any
// encoding (or none), so the C library's locale must not reinterpret them.
constexpr char FoldAsciiCase(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool SameCharacter(char maskChar, char nameChar) {
  return maskChar == '?' || FoldAsciiCase(maskChar) == FoldAsciiCase(nameChar);
}

}  // namespace

bool MatchesMask(std::string_view name, std::string_view mask) {
  if (mask.empty()) return false;
  // Users type "*.*" meaning "everything"; names without a dot are common here.
  if (mask == "*.*") return true;

  // Greedy scan that, on a mismatch, only ever returns to the most recent "*"
  // and lets it swallow one more byte. A later "*" can match whatever an
  // earlier one could have, so older stars never need revisiting: at most
  // name.size() * mask.size() steps, however many stars the mask holds.
  constexpr std::size_t kNoStar = std::string_view::npos;
  std::size_t n = 0;
  std::size_t m = 0;
  std::size_t starInMask = kNoStar;
  std::size_t nameAfterStar = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      starInMask = m++;
      nameAfterStar = n;
    } else if (m < mask.size() && SameCharacter(mask[m], name[n])) {
      ++m;
      ++n;
    } else if (starInMask != kNoStar) {
      m = starInMask + 1;
      n = ++nameAfterStar;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

}  // namespace quarrix
