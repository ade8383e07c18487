// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/text/folded_needle.h"

#include "engine/text/byte_vector.h"

namespace quarrix {
namespace {

// A byte folds to the letter c exactly when (byte | 0x20) == (c | 0x20);
// any other needle byte must be equal.
void PrepareEdge(char c, bool foldCase, unsigned char& fold, unsigned char& value) {
  // Only letters get the 0x20 bit: 'A' becomes 0x61 and so accepts 0x41 and 0x61, while folding
  // '[' (0x5B) would accept '{' (0x7B) too.
  fold = foldCase && c >= 'A' && c <= 'Z' ? 0x20 : 0;
  value = static_cast<unsigned char>(static_cast<unsigned char>(c) | fold);
}

}  // namespace

FoldedNeedle::FoldedNeedle(std::string_view upper, bool foldCase)
    : upper_(upper), foldCase_(foldCase) {
  if (!upper.empty()) {
    PrepareEdge(upper.front(), foldCase, firstFold_, firstValue_);
    PrepareEdge(upper.back(), foldCase, lastFold_, lastValue_);
  }
}

const char* FoldedNeedle::FindIn(const char* begin, const char* end) const {
  const std::size_t size = upper_.size();
  if (size == 0) return begin < end ? begin : nullptr;
  // Must come before lastStart is formed, which would otherwise lie before begin.
  if (static_cast<std::size_t>(end - begin) < size) return nullptr;
  const char* const lastStart = end - size;
  const char* p = begin;
#if QUARRIX_VECTOR_SCAN
  // Compare the first and last needle bytes at 64 positions at a time, then
  // verify the few positions where both agree.
  using namespace byte_vector;
  const Bytes firstFold = Splat(firstFold_), firstValue = Splat(firstValue_);
  const Bytes lastFold = Splat(lastFold_), lastValue = Splat(lastValue_);
  const std::size_t lastIndex = size - 1;
  const auto edgesAgree = [&](const char* at) {
    return Equal(Load(at) | firstFold, firstValue) &
           Equal(Load(at + lastIndex) | lastFold, lastValue);
  };
  const auto verify = [&](const char* at, Bytes agree) -> const char* {
    // Takes candidates from the lowest position up, so the first hit is the leftmost. Agreeing
    // edges prove little: for "CAT", "cut" agrees as well, hence the full comparison.
    for (std::uint64_t mask = Positions(agree) & kOneBitPerPosition; mask != 0; mask &= mask - 1) {
      const char* candidate = at + FirstPosition(mask);
      if (MatchesAt(candidate)) return candidate;
    }
    return nullptr;
  };
  // Once p is one past lastStart this gives 0, which ends both loops. While at least 16 starts are
  // left, the load at p + lastIndex stops at or before end.
  const auto positionsLeft = [&] { return static_cast<std::size_t>(lastStart - p) + 1; };
  // With 100 possible starts, this loop takes 64, the next one 32, and the bytewise loop the last
  // 4.
  for (; positionsLeft() >= 4 * kWidth; p += 4 * kWidth) {
    const Bytes agree[] = {edgesAgree(p), edgesAgree(p + kWidth), edgesAgree(p + 2 * kWidth),
                           edgesAgree(p + 3 * kWidth)};
    if (!AnySet(agree[0] | agree[1] | agree[2] | agree[3])) continue;
    for (std::size_t i = 0; i < 4; ++i) {
      if (const char* hit = verify(p + i * kWidth, agree[i])) return hit;
    }
  }
  for (; positionsLeft() >= kWidth; p += kWidth) {
    if (const char* hit = verify(p, edgesAgree(p))) return hit;
  }
#endif
  // Tries the fewer than 16 starts left over, or every start where vectors are missing.
  for (; p <= lastStart; ++p) {
    if (MatchesAt(p)) return p;
  }
  return nullptr;
}

}  // namespace quarrix
