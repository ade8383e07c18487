// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/text/folded_needle.h"

#include "engine/text/byte_vector.h"

namespace quarrix {
namespace {

// A byte folds to the letter c exactly when (byte | 0x20) == (c | 0x20);
// any other needle byte must be equal.
ByteEdge EdgeOf(char c, bool foldCase) {
  const unsigned char fold = foldCase && c >= 'A' && c <= 'Z' ? 0x20 : 0;
  return {fold, static_cast<unsigned char>(static_cast<unsigned char>(c) | fold)};
}

}  // namespace

FoldedNeedle::FoldedNeedle(std::string_view upper, bool foldCase)
    : upper_(upper), foldCase_(foldCase) {
  if (!upper.empty()) {
    first_ = EdgeOf(upper.front(), foldCase);
    last_ = EdgeOf(upper.back(), foldCase);
  }
}

const char* FoldedNeedle::FindIn(const char* begin, const char* end) const {
  const std::size_t size = upper_.size();
  if (size == 0) return begin < end ? begin : nullptr;
  if (static_cast<std::size_t>(end - begin) < size) return nullptr;
  return FindByEdges(begin, end - size, first_, last_, size - 1,
                     [&](const char* at) { return MatchesAt(at) ? at : nullptr; });
}

}  // namespace quarrix
