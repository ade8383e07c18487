// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The vector scan behind every literal search: two bytes of the text, a
// fixed distance apart, tested at 64 positions at a time; only where both
// agree does the caller's own test run.
#include <cstddef>
#include <cstdint>

#include "engine/text/byte_vector.h"

namespace quarrix {

// A test that a byte passes when (byte | fold) == value: fold 0 asks for
// one value, fold 0x20 for an ASCII letter in either case. A fold of more
// bits lets more bytes pass, which costs the caller's test time, never a
// match.
struct ByteEdge {
  unsigned char fold = 0;
  unsigned char value = 0;
  bool Passes(char c) const { return (static_cast<unsigned char>(c) | fold) == value; }
};

// The first position p in [first, last] where `a` passes at p, `b` at
// p + bAt and verify(p) gives a match (non-null), in order; nullptr when
// none does. Bytes up to last + bAt are read.
template <class Verify>
const char* FindByEdges(const char* first, const char* last, ByteEdge a, ByteEdge b,
                        std::size_t bAt, Verify verify) {
  const char* p = first;
  if (first > last) return nullptr;
#if QUARRIX_VECTOR_SCAN
  using namespace byte_vector;
  const Bytes aFold = Splat(a.fold), aValue = Splat(a.value);
  const Bytes bFold = Splat(b.fold), bValue = Splat(b.value);
  const auto edgesAgree = [&](const char* at) {
    return Equal(Load(at) | aFold, aValue) & Equal(Load(at + bAt) | bFold, bValue);
  };
  const auto verifyAll = [&](const char* at, Bytes agree) -> const char* {
    for (std::uint64_t mask = Positions(agree) & kOneBitPerPosition; mask != 0; mask &= mask - 1) {
      if (const char* hit = verify(at + FirstPosition(mask))) return hit;
    }
    return nullptr;
  };
  const auto positionsLeft = [&] { return static_cast<std::size_t>(last - p) + 1; };
  for (; p <= last && positionsLeft() >= 4 * kWidth; p += 4 * kWidth) {
    const Bytes agree[] = {edgesAgree(p), edgesAgree(p + kWidth), edgesAgree(p + 2 * kWidth),
                           edgesAgree(p + 3 * kWidth)};
    if (!AnySet(agree[0] | agree[1] | agree[2] | agree[3])) continue;
    for (std::size_t i = 0; i < 4; ++i) {
      if (const char* hit = verifyAll(p + i * kWidth, agree[i])) return hit;
    }
  }
  for (; p <= last && positionsLeft() >= kWidth; p += kWidth) {
    if (const char* hit = verifyAll(p, edgesAgree(p))) return hit;
  }
#endif
  for (; p <= last; ++p) {
    if (a.Passes(*p) && b.Passes(p[bAt])) {
      if (const char* hit = verify(p)) return hit;
    }
  }
  return nullptr;
}

}  // namespace quarrix
