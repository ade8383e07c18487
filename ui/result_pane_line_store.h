// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The result pane's own record of its lines: each line's bytes as the worker
// wrote them, with the attributes it was written in. The view shows these
// lines; Copy reads them from here, which is far cheaper than asking the view
// for the text of a selection that may span a million paragraphs.
//
// Append-only until Clear. Texts are packed into large chunks, so a line
// costs its bytes and one small record, and Clear gives every chunk back.
// Whatever else a line should carry goes into Record, next to its text.
#include <QtGlobal>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/text_attributes.h"

class PaneLineStore {
 public:
  struct Line {
    std::string_view Text;
    quarrix::TextAttributes Attributes;
  };

  void Append(std::string_view text, const quarrix::TextAttributes& attributes);
  qsizetype Count() const { return static_cast<qsizetype>(records_.size()); }
  // The line at index, 0 <= index < Count(); its text stays valid until Clear.
  Line At(qsizetype index) const;
  // Forgets every line and frees their storage.
  void Clear();

 private:
  struct Record {
    std::uint32_t Chunk = 0;
    std::uint32_t Offset = 0;
    std::uint32_t Length = 0;
    quarrix::TextAttributes Attributes;
  };
  struct Chunk {
    std::unique_ptr<char[]> Bytes;
    std::size_t Capacity = 0;
    std::size_t Used = 0;
  };

  Chunk& ChunkWithRoomFor(std::size_t length);

  std::vector<Record> records_;
  std::vector<Chunk> chunks_;
};
