// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finding the line feeds of a stretch of text a chunk at a time.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "engine/text/byte_vector.h"

namespace quarrix {

// The line feeds of one chunk of a stretch; it holds at least one.
class LineFeedChunk {
 public:
  // No chunk is longer.
  static constexpr std::size_t kMaxSize = 256;

  LineFeedChunk(const char* bytes, std::size_t size, std::uint64_t count, std::size_t last)
      : bytes_(bytes), size_(size), count_(count), last_(last) {}

  std::size_t Size() const { return size_; }
  std::uint64_t Count() const { return count_; }
  // Offsets within the chunk. Callers seldom need the first, so it is only
  // looked for when asked.
  std::size_t First() const {
    return static_cast<std::size_t>(static_cast<const char*>(std::memchr(bytes_, '\n', size_)) -
                                    bytes_);
  }
  std::size_t Last() const { return last_; }

 private:
  const char* bytes_;
  std::size_t size_;
  std::uint64_t count_;
  std::size_t last_;
};

#if QUARRIX_VECTOR_SCAN
namespace byte_vector {

// The sum of the bytes of a vector whose bytes are at most 16.
inline std::uint64_t SumOfBytes(Bytes bytes) {
  using Words = std::uint64_t __attribute__((vector_size(kWidth)));
  const Words words = reinterpret_cast<Words>(bytes);
  // The top byte of each product adds up the eight bytes below it.
  return ((words[0] * 0x0101010101010101) >> 56) + ((words[1] * 0x0101010101010101) >> 56);
}

inline std::uint64_t LineFeedPositions(const char* at) {
  return Positions(Equal(Load(at), Splat('\n')));
}

}  // namespace byte_vector
#endif

// Calls onChunk(offset, LineFeedChunk) for the chunks of [begin, end) that
// hold a line feed, in order, and onLineFeed(offset) for each line feed after
// the last chunk (for every line feed where vectors are missing); offsets
// count from begin.
template <class OnChunk, class OnLineFeed>
void ScanLineFeeds(const char* begin, const char* end, OnChunk onChunk, OnLineFeed onLineFeed) {
  const char* p = begin;
#if QUARRIX_VECTOR_SCAN
  using namespace byte_vector;
  constexpr std::size_t kLong = LineFeedChunk::kMaxSize;
  const auto offset = [&] { return static_cast<std::size_t>(p - begin); };
  // Long chunks add up the comparisons, and look for the last line feed
  // backwards from the end, where it usually is.
  for (; static_cast<std::size_t>(end - p) >= kLong; p += kLong) {
    const Bytes lineFeed = Splat('\n');
    Bytes found{};  // at most one per vector and byte
    [&]<std::size_t... kVector>(std::index_sequence<kVector...>) {
      ((found -= Equal(Load(p + kVector * kWidth), lineFeed)), ...);
    }
    (std::make_index_sequence<kLong / kWidth>{});
    const std::uint64_t count = SumOfBytes(found);
    if (count == 0) continue;
    std::size_t last = kLong - kWidth;
    std::uint64_t positions = 0;
    while ((positions = LineFeedPositions(p + last)) == 0) last -= kWidth;
    onChunk(offset(), LineFeedChunk(p, kLong, count, last + LastPosition(positions)));
  }
  for (; static_cast<std::size_t>(end - p) >= kWidth; p += kWidth) {
    const std::uint64_t positions = LineFeedPositions(p);
    if (positions == 0) continue;
    onChunk(offset(), LineFeedChunk(p, kWidth, CountBits(positions & kOneBitPerPosition),
                                    LastPosition(positions)));
  }
#else
  (void)onChunk;
#endif
  for (; p < end; ++p) {
    if (*p == '\n') onLineFeed(static_cast<std::size_t>(p - begin));
  }
}

}  // namespace quarrix
