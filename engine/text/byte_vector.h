// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sixteen bytes compared at once, for the text scan's inner loops.
//
// The loops are written once with the GCC/Clang vector extensions, so every
// target with vector registers (SSE2, NEON, VSX, z/Architecture) runs the
// same code. Only turning a comparison into a mask of positions differs:
// SSE2 has an instruction that gives one bit per byte; elsewhere each 16-bit
// lane is shifted and narrowed to a byte, which gives four bits per byte in
// two cheap instructions on NEON and VSX.
//
// QUARRIX_BLOCK_SCAN_PORTABLE forces the portable mask on amd64 too, so that
// it is built, tested and measured where the other targets are not at hand;
// QUARRIX_BLOCK_SCAN_SCALAR leaves vectors out, as a compiler without the
// extensions must.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(QUARRIX_BLOCK_SCAN_SCALAR) || !(defined(__GNUC__) || defined(__clang__))
#define QUARRIX_VECTOR_SCAN 0
#else
#define QUARRIX_VECTOR_SCAN 1
#if defined(__SSE2__) && !defined(QUARRIX_BLOCK_SCAN_PORTABLE)
#define QUARRIX_SSE2_MASK 1
#include <emmintrin.h>
#else
#define QUARRIX_SSE2_MASK 0
#endif
#endif

namespace quarrix {

#if QUARRIX_VECTOR_SCAN
inline constexpr std::string_view kBlockScanPath = QUARRIX_SSE2_MASK ? "SSE2" : "portable vector";
#else
inline constexpr std::string_view kBlockScanPath = "scalar";
#endif

// Without -mpopcnt, std::popcount is a library call; this is a few
// instructions.
constexpr std::uint64_t CountBits(std::uint64_t bits) {
  bits -= (bits >> 1) & 0x5555555555555555;
  bits = (bits & 0x3333333333333333) + ((bits >> 2) & 0x3333333333333333);
  bits = (bits + (bits >> 4)) & 0x0f0f0f0f0f0f0f0f;
  return (bits * 0x0101010101010101) >> 56;
}

namespace byte_vector {

// A mask of positions: position i (0 first in memory) owns bits
// [i * kMaskBits, (i + 1) * kMaskBits) of a 64-bit word.
#if QUARRIX_VECTOR_SCAN && !QUARRIX_SSE2_MASK
constexpr unsigned kMaskBits = 4;
#else
constexpr unsigned kMaskBits = 1;
#endif

// One bit per position of a mask from Positions, so that clearing the lowest
// set bit moves on to the next position and CountBits counts positions.
constexpr std::uint64_t kOneBitPerPosition =
    kMaskBits == 1 ? ~std::uint64_t{0} : 0x1111111111111111;

constexpr std::size_t FirstPosition(std::uint64_t mask) {
  return static_cast<std::size_t>(std::countr_zero(mask)) / kMaskBits;
}
constexpr std::size_t LastPosition(std::uint64_t mask) {
  return static_cast<std::size_t>(63 - std::countl_zero(mask)) / kMaskBits;
}

#if QUARRIX_VECTOR_SCAN

constexpr std::size_t kWidth = 16;
using Bytes = unsigned char __attribute__((vector_size(kWidth)));

inline Bytes Load(const char* at) {
  Bytes bytes;
  std::memcpy(&bytes, at, sizeof bytes);
  return bytes;
}

inline Bytes Splat(unsigned char value) { return Bytes{} + value; }

// All ones where the bytes are equal, zero elsewhere. Clang on POWER warns
// that the AltiVec type of a comparison will change; it is used as plain
// bytes here, whatever its type.
#if defined(__clang__) && defined(__ALTIVEC__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wunknown-warning-option"
#pragma clang diagnostic ignored "-Wdeprecated-altivec-src-compat"
#endif
inline Bytes Equal(Bytes a, Bytes b) { return reinterpret_cast<Bytes>(a == b); }
#if defined(__clang__) && defined(__ALTIVEC__)
#pragma clang diagnostic pop
#endif

inline bool AnySet(Bytes bytes) {
#if QUARRIX_SSE2_MASK
  return _mm_movemask_epi8(reinterpret_cast<__m128i>(bytes)) != 0;
#else
  using Words = std::uint64_t __attribute__((vector_size(kWidth)));
  const Words words = reinterpret_cast<Words>(bytes);
  return (words[0] | words[1]) != 0;
#endif
}

// The mask of a vector of comparison results; kMaskBits * kWidth bits.
#if QUARRIX_SSE2_MASK
inline std::uint64_t Positions(Bytes comparison) {
  return static_cast<std::uint32_t>(_mm_movemask_epi8(reinterpret_cast<__m128i>(comparison)));
}
#else
inline std::uint64_t Positions(Bytes comparison) {
  using Lanes = std::uint16_t __attribute__((vector_size(kWidth)));
  using Narrow = unsigned char __attribute__((vector_size(kWidth / 2)));
  // Each 16-bit lane holds two results; shifting by four and keeping the low
  // byte leaves four bits of each.
  const Narrow narrow = __builtin_convertvector(reinterpret_cast<Lanes>(comparison) >> 4, Narrow);
  std::uint64_t mask = 0;
  std::memcpy(&mask, &narrow, sizeof mask);
  if constexpr (std::endian::native == std::endian::big) {
    // The lanes and the bytes of the word run the other way: the first
    // position landed in the top nibble.
    mask = __builtin_bswap64(mask);
    mask = (mask & 0x0f0f0f0f0f0f0f0f) << 4 | ((mask >> 4) & 0x0f0f0f0f0f0f0f0f);
  }
  return mask;
}
#endif

#endif  // QUARRIX_VECTOR_SCAN

}  // namespace byte_vector

}  // namespace quarrix
