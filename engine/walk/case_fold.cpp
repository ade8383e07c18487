// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/walk/case_fold.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace quarrix {
namespace {

// count code points from first, step apart, each folding to itself + delta.
struct FoldRun {
  char32_t first;
  std::uint8_t count;
  std::uint8_t step;
  std::int32_t delta;
};

constexpr FoldRun kFoldRuns[] = {
#include "engine/walk/case_fold_table.inc"
};
constexpr std::size_t kRunCount = std::size(kFoldRuns);

constexpr char32_t LastOf(const FoldRun& run) { return run.first + (run.count - 1u) * run.step; }

// For each block of 256 code points up to the last run, the first run that
// does not end before it: a lookup tries one or two runs instead of
// searching them all.
constexpr std::size_t kBlockBits = 8;
constexpr std::size_t kBlocks = (LastOf(kFoldRuns[kRunCount - 1]) >> kBlockBits) + 1;
constexpr auto kFirstRunOfBlock = [] {
  std::array<std::uint8_t, kBlocks> first{};
  static_assert(kRunCount <= 256, "run numbers must fit a byte");
  std::size_t run = 0;
  for (std::size_t block = 0; block < kBlocks; ++block) {
    while (LastOf(kFoldRuns[run]) >> kBlockBits < block) ++run;
    first[block] = static_cast<std::uint8_t>(run);
  }
  return first;
}();

}  // namespace

char32_t SimpleCaseFold(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
  if (c >> kBlockBits >= kBlocks) return c;
  for (std::size_t i = kFirstRunOfBlock[c >> kBlockBits]; i < kRunCount && kFoldRuns[i].first <= c;
       ++i) {
    const FoldRun& run = kFoldRuns[i];
    if (c > LastOf(run)) continue;
    if ((c - run.first) % run.step != 0) return c;
    return static_cast<char32_t>(static_cast<std::int32_t>(c) + run.delta);
  }
  return c;
}

std::vector<char32_t> CharactersFoldingTo(char32_t folded) {
  std::vector<char32_t> characters{folded};
  for (const FoldRun& run : kFoldRuns) {
    const auto from = static_cast<char32_t>(static_cast<std::int32_t>(folded) - run.delta);
    if (from >= run.first && from <= LastOf(run) && (from - run.first) % run.step == 0) {
      characters.push_back(from);
    }
  }
  return characters;
}

}  // namespace quarrix
