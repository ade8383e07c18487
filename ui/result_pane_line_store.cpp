// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/result_pane_line_store.h"

#include <algorithm>
#include <cstring>

namespace {

// Big enough that a chunk holds tens of thousands of lines, small enough that
// the last, partly filled one wastes little.
constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

}  // namespace

void PaneLineStore::Append(std::string_view text, const quarrix::TextAttributes& attributes) {
  Chunk& chunk = ChunkWithRoomFor(text.size());
  if (!text.empty()) std::memcpy(chunk.Bytes.get() + chunk.Used, text.data(), text.size());
  records_.push_back(Record{static_cast<std::uint32_t>(chunks_.size() - 1),
                            static_cast<std::uint32_t>(chunk.Used),
                            static_cast<std::uint32_t>(text.size()), attributes});
  chunk.Used += text.size();
}

PaneLineStore::Line PaneLineStore::At(qsizetype index) const {
  const Record& record = records_[static_cast<std::size_t>(index)];
  const Chunk& chunk = chunks_[record.Chunk];
  return Line{std::string_view(chunk.Bytes.get() + record.Offset, record.Length),
              record.Attributes};
}

void PaneLineStore::Clear() {
  // swap, not clear(): clear() keeps the vectors' own storage.
  std::vector<Record>().swap(records_);
  std::vector<Chunk>().swap(chunks_);
}

PaneLineStore::Chunk& PaneLineStore::ChunkWithRoomFor(std::size_t length) {
  if (chunks_.empty() || chunks_.back().Capacity - chunks_.back().Used < length) {
    // A line longer than a chunk gets a chunk of its own size.
    const std::size_t capacity = std::max(kChunkBytes, length);
    chunks_.push_back(Chunk{std::make_unique_for_overwrite<char[]>(capacity), capacity, 0});
  }
  return chunks_.back();
}
