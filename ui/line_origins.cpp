// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/line_origins.h"

#include <algorithm>

void LineOrigins::Append(quarrix::LineKind kind, const quarrix::LineOrigin& origin) {
  // The worker shares one path object between the lines about a file, so
  // comparing the pointers finds the runs without comparing texts.
  if (runs_.empty() || runs_.back().Path != origin.Path) runs_.push_back({Count(), origin.Path});
  kinds_.push_back(kind);
  lineNumbers_.push_back(origin.LineNumber);
}

void LineOrigins::Clear() {
  // swap, not clear(): a million-line run's storage goes back with the pane.
  std::vector<PathRun>().swap(runs_);
  std::vector<quarrix::LineKind>().swap(kinds_);
  std::vector<std::uint64_t>().swap(lineNumbers_);
}

std::optional<LineOrigins::Origin> LineOrigins::At(qsizetype line) const {
  if (line < 0 || line >= Count()) return std::nullopt;
  const auto after = std::upper_bound(runs_.begin(), runs_.end(), line,
                                      [](qsizetype at, const PathRun& run) { return at < run.FirstLine; });
  const auto index = static_cast<std::size_t>(line);
  return Origin{kinds_[index], std::prev(after)->Path, lineNumbers_[index]};
}

std::size_t LineOrigins::MemoryBytes() const {
  std::size_t bytes = runs_.capacity() * sizeof(PathRun) + kinds_.capacity() * sizeof(quarrix::LineKind) +
                      lineNumbers_.capacity() * sizeof(std::uint64_t);
  // Each path is counted once per run, which may count a path twice when
  // its lines are interrupted; good enough for a figure.
  for (const PathRun& run : runs_) {
    if (run.Path) bytes += sizeof(std::string) + run.Path->capacity();
  }
  return bytes;
}
