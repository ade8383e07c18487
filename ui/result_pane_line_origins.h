// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What each pane line names: its kind, the file or folder it came from and,
// for frame lines, the line number in that file.
//
// A pane holds up to a million lines, so this record must cost a line far
// less than the line's text and paragraph do. A listing names a new file on
// every line, a text search one file for many frame lines; both are kept
// without a string per line:
// - a path is split at its last "/". The folder part is kept once for as
//   long as consecutive paths share it. The rest, a file name, is what the
//   first line naming the path shows ("  File : name 12 Bytes"), so it is
//   kept as where it stands in that line's text, as the line's origin tells
//   (LineOrigin::NameAt); only a name that the line does not show is
//   copied, into an arena;
// - a frame line's numbers (the frames' own, and the file's, which differ
//   after a very long line) are kept only where one is not the previous
//   line's number plus one: in a frame at its begin, its first line, a gap
//   before the match and its end. Other kinds have no number;
// - a line's own cost is its kind, one byte.
#include <QtGlobal>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/window_port.h"
#include "ui/result_pane_line_store.h"

class LineOrigins {
 public:
  struct Origin {
    quarrix::LineKind Kind = quarrix::LineKind::Summary;
    std::optional<std::string> Path;   // nothing for summary lines
    std::uint64_t LineNumber = 0;      // frame lines only, as the frames number them
    std::uint64_t FileLineNumber = 0;  // frame lines only, as an editor numbers them
  };

  // The origins of the lines of texts, which must outlive this record and be
  // cleared with it.
  explicit LineOrigins(const PaneLineStore& texts) : texts_(texts) {}

  // Records the origin of the last line of texts, appended there just now.
  void Append(quarrix::LineKind kind, const quarrix::LineOrigin& origin);
  // Forgets every line and gives the storage back.
  void Clear();
  // The origin of pane line line (0 = the first line since Clear); nothing
  // past the last recorded line.
  std::optional<Origin> At(qsizetype line) const;
  qsizetype Count() const { return static_cast<qsizetype>(kinds_.size()); }
  // Bytes held, for measuring what a pane line costs.
  std::size_t MemoryBytes() const;

 private:
  // Consecutive lines naming one path. Line numbers fit 32 bits: the pane
  // refuses lines long before that.
  struct PathRun {
    std::uint32_t FirstLine;
    // Where the name stands in FirstLine's text, or kNameInArena.
    std::uint16_t NameOffset;
    std::uint16_t NameLength;
  };
  static constexpr std::uint16_t kNameInArena = 0xFFFF;
  // The folder part of the paths of runs from FirstRun on; nothing for runs
  // of lines that name nothing.
  struct Folder {
    std::uint32_t FirstRun;
    std::optional<std::string> Text;  // up to and including its last "/"
  };
  // A name that its run's first line does not show.
  struct ArenaName {
    std::uint32_t Run;
    std::uint32_t Offset;
  };
  // Frame lines from FirstLine on are numbered FirstNumber, FirstNumber + 1...
  struct NumberRun {
    std::uint32_t FirstLine;
    std::uint64_t FirstNumber;
  };

  // nameAt: where the line shows the path's name (LineOrigin::NameAt).
  void StartRun(const std::string* path, std::size_t nameAt);
  static void Number(std::vector<NumberRun>& runs, std::uint32_t line, std::uint64_t number);
  static std::uint64_t NumberAt(const std::vector<NumberRun>& runs, std::uint32_t line);

  const PaneLineStore& texts_;
  std::vector<quarrix::LineKind> kinds_;
  std::vector<PathRun> runs_;
  std::vector<Folder> folders_;
  std::vector<ArenaName> arenaNames_;
  std::string arena_;
  std::vector<NumberRun> numbers_;
  std::vector<NumberRun> fileNumbers_;
  // The path of the last run. Holding it keeps its address from being
  // reused, so a line sharing it is told by address before its text is
  // compared.
  std::shared_ptr<const std::string> lastPath_;
};
