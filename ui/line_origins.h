// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What each pane line names: its kind, the file or folder it came from and,
// for frame lines, the line number in that file.
//
// A search pours out hundreds of thousands of lines, most of them frame
// lines of a few files, so a path is kept once per run of lines that share
// it (the worker hands every line about one file the same shared path), and
// a line costs only its kind and its number.
#include <QtGlobal>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/window_port.h"

class LineOrigins {
 public:
  struct Origin {
    quarrix::LineKind Kind = quarrix::LineKind::Summary;
    std::shared_ptr<const std::string> Path;  // null for summary lines
    std::uint64_t LineNumber = 0;              // frame lines only
  };

  // Records the origin of the pane's next line.
  void Append(quarrix::LineKind kind, const quarrix::LineOrigin& origin);
  void Clear();
  // The origin of pane line line (0 = the first line since Clear); nothing
  // past the last recorded line.
  std::optional<Origin> At(qsizetype line) const;
  qsizetype Count() const { return static_cast<qsizetype>(kinds_.size()); }
  // Bytes held, for measuring what a pane line costs.
  std::size_t MemoryBytes() const;

 private:
  struct PathRun {
    qsizetype FirstLine;
    std::shared_ptr<const std::string> Path;
  };

  std::vector<PathRun> runs_;  // in line order; a new run where the path changes
  std::vector<quarrix::LineKind> kinds_;
  std::vector<std::uint64_t> lineNumbers_;
};
