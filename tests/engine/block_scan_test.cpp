// SPDX-License-Identifier: GPL-3.0-or-later
// The text scan's inner loops against byte-by-byte answers, at every
// alignment and every length around the vector and chunk sizes. The same
// tests run in each build of the loops (SSE2, portable vectors, scalar).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/text/folded_needle.h"
#include "engine/text/line_feed_scan.h"

namespace quarrix {
namespace {

// Letters of both cases, the bytes next to them that differ from a letter
// only in the case bit, line feeds, NUL and UTF-8 for "é" and "É".
constexpr char kAlphabet[] = "aAzZ@[`{\n\0\xc3\xa9\x89";

std::string RandomText(std::mt19937& random, std::size_t size) {
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
  std::string text(size, ' ');
  for (char& c : text) c = kAlphabet[pick(random)];
  return text;
}

const char* NaiveFind(std::string_view upper, const char* begin, const char* end) {
  for (const char* p = begin; p + upper.size() <= end; ++p) {
    bool matches = true;
    for (std::size_t i = 0; i < upper.size() && matches; ++i) {
      matches = UpperAscii(p[i]) == upper[i];
    }
    if (matches) return p;
  }
  return nullptr;
}

TEST(BlockScan, FindsTheFirstFoldedMatchWhereverItLies) {
  std::mt19937 random(12);
  for (int round = 0; round < 20'000; ++round) {
    const std::size_t size = random() % 160;
    const std::string text = RandomText(random, size);
    std::string upper = RandomText(random, 1 + random() % 4);
    // Often a piece of the text itself, so that there is something to find.
    if (size > 0 && random() % 2 == 0) {
      const std::size_t from = random() % size;
      upper = text.substr(from, 1 + random() % std::min<std::size_t>(size - from, 40));
    }
    for (char& c : upper) c = UpperAscii(c);
    // Start at every alignment of the vectors, and end short of the text.
    const std::size_t skip = std::min<std::size_t>(size, random() % 17);
    const std::size_t cut = std::min<std::size_t>(size - skip, random() % 3);
    const char* const begin = text.data() + skip;
    const char* const end = text.data() + size - cut;
    SCOPED_TRACE("round " + std::to_string(round));
    EXPECT_EQ(FoldedNeedle(upper).FindIn(begin, end), NaiveFind(upper, begin, end));
  }
}

std::string ChunkEvent(std::size_t at, std::size_t size, std::size_t first, std::size_t last,
                       std::uint64_t count) {
  return "chunk of " + std::to_string(size) + " at " + std::to_string(at) + ": " +
         std::to_string(count) + " from " + std::to_string(first) + " to " + std::to_string(last);
}

// What ScanLineFeeds reports, found byte by byte: long chunks while they fit,
// then vector-sized ones, then single line feeds.
std::vector<std::string> NaiveLineFeeds(std::string_view text) {
  std::vector<std::string> events;
  std::size_t at = 0;
  for (const std::size_t size : {LineFeedChunk::kMaxSize, std::size_t{16}}) {
    for (; QUARRIX_VECTOR_SCAN && text.size() - at >= size; at += size) {
      const std::string_view chunk = text.substr(at, size);
      const auto count = static_cast<std::size_t>(std::count(chunk.begin(), chunk.end(), '\n'));
      if (count > 0)
        events.push_back(ChunkEvent(at, size, chunk.find('\n'), chunk.rfind('\n'), count));
    }
  }
  for (; at < text.size(); ++at) {
    if (text[at] == '\n') events.push_back("line feed at " + std::to_string(at));
  }
  return events;
}

TEST(BlockScan, ReportsEveryLineFeedInOrder) {
  std::mt19937 random(7);
  for (int round = 0; round < 5'000; ++round) {
    std::string text(random() % 800, 'x');
    const unsigned density = 1 + random() % 300;  // from every byte to a few per long chunk
    for (char& c : text) {
      if (random() % density == 0) c = '\n';
    }
    // Every alignment of the vectors.
    const std::string_view scanned =
        std::string_view(text).substr(std::min<std::size_t>(text.size(), random() % 17));
    std::vector<std::string> events;
    ScanLineFeeds(
        scanned.data(), scanned.data() + scanned.size(),
        [&](std::size_t at, LineFeedChunk chunk) {
          events.push_back(
              ChunkEvent(at, chunk.Size(), chunk.First(), chunk.Last(), chunk.Count()));
        },
        [&](std::size_t at) { events.push_back("line feed at " + std::to_string(at)); });
    SCOPED_TRACE("round " + std::to_string(round));
    EXPECT_EQ(events, NaiveLineFeeds(scanned));
  }
}

}  // namespace
}  // namespace quarrix
