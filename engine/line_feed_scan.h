#pragma once
// Finding the line feeds of a stretch of text a chunk at a time.
#include <cstddef>
#include <cstdint>

#include "engine/byte_vector.h"

namespace quarrix {

// The line feeds of one chunk of kSize bytes; it holds at least one.
class LineFeedChunk {
 public:
  static constexpr std::size_t kSize = 64 / byte_vector::kMaskBits;

  explicit LineFeedChunk(std::uint64_t positions) : positions_(positions) {}

  std::uint64_t Count() const { return CountBits(positions_ & byte_vector::kOneBitPerPosition); }
  // Offsets within the chunk.
  std::size_t First() const { return byte_vector::FirstPosition(positions_); }
  std::size_t Last() const { return byte_vector::LastPosition(positions_); }

 private:
  std::uint64_t positions_;
};

// Calls onChunk(offset, LineFeedChunk) for every whole chunk of
// [begin, end) that holds a line feed, in order, and onLineFeed(offset) for
// each line feed after the last whole chunk (for every line feed where
// vectors are missing); offsets count from begin.
template <class OnChunk, class OnLineFeed>
void ScanLineFeeds(const char* begin, const char* end, OnChunk onChunk, OnLineFeed onLineFeed) {
  const char* p = begin;
#if QUARRIX_VECTOR_SCAN
  using namespace byte_vector;
  const Bytes lineFeed = Splat('\n');
  for (; static_cast<std::size_t>(end - p) >= LineFeedChunk::kSize; p += LineFeedChunk::kSize) {
    std::uint64_t positions = 0;
    for (std::size_t i = 0; i < LineFeedChunk::kSize / kWidth; ++i) {
      positions |= Positions(Equal(Load(p + i * kWidth), lineFeed)) << (i * kWidth * kMaskBits);
    }
    if (positions != 0) onChunk(static_cast<std::size_t>(p - begin), LineFeedChunk(positions));
  }
#else
  (void)onChunk;
#endif
  for (; p < end; ++p) {
    if (*p == '\n') onLineFeed(static_cast<std::size_t>(p - begin));
  }
}

}  // namespace quarrix
