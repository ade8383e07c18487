// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/result_pane_line_origins.h"

#include <algorithm>
#include <iterator>

namespace {

// The index of the last element of sorted whose key is at most value; sorted
// must hold one whose key is.
template <typename T, typename Key>
std::size_t LastAtMost(const std::vector<T>& sorted, std::uint32_t value, Key key) {
  const auto after =
      std::upper_bound(sorted.begin(), sorted.end(), value,
                       [&](std::uint32_t v, const T& element) { return v < key(element); });
  return static_cast<std::size_t>(std::distance(sorted.begin(), after)) - 1;
}

}  // namespace

void LineOrigins::Append(quarrix::LineKind kind, const quarrix::LineOrigin& origin) {
  Q_ASSERT(texts_.Count() == Count() + 1);
  const auto line = static_cast<std::uint32_t>(kinds_.size());
  // The worker shares one path object between the lines about a file, so
  // most lines are told by address; a new object may still hold the same
  // path (a folder's header written again).
  const bool samePath =
      !runs_.empty() &&
      (origin.Path == lastPath_ || (origin.Path && lastPath_ && *origin.Path == *lastPath_));
  if (!samePath) {
    StartRun(origin.Path.get(), origin.NameAt);
    lastPath_ = origin.Path;
  }
  if (quarrix::IsFrameLine(kind)) {
    Number(numbers_, line, origin.LineNumber);
    Number(fileNumbers_, line, origin.FileLineNumber);
  }
  kinds_.push_back(kind);
}

void LineOrigins::StartRun(const std::string* path, std::size_t nameAt) {
  const auto run = static_cast<std::uint32_t>(runs_.size());
  std::optional<std::string_view> folder;
  std::string_view name;
  if (path) {
    const std::string_view whole(*path);
    const std::size_t slash = whole.rfind('/');
    folder = slash == std::string_view::npos ? std::string_view() : whole.substr(0, slash + 1);
    name = slash == std::string_view::npos ? whole : whole.substr(slash + 1);
    // A name is at most a few hundred bytes; a path that is not keeps it
    // whole in its folder part.
    if (name.size() >= kNameInArena) {
      folder = whole;
      name = {};
    }
  }
  if (folders_.empty() || folders_.back().Text != folder) {
    folders_.push_back({run, folder ? std::optional<std::string>(*folder) : std::nullopt});
  }
  // A name the line cannot hold where it is said to stand goes to the arena.
  const std::size_t shown = texts_.At(Count()).Text.size();
  const std::size_t at =
      name.empty() ? 0 : (nameAt <= shown && name.size() <= shown - nameAt ? nameAt : kNameInArena);
  PathRun added{static_cast<std::uint32_t>(kinds_.size()), static_cast<std::uint16_t>(at),
                static_cast<std::uint16_t>(name.size())};
  if (at >= kNameInArena) {
    added.NameOffset = kNameInArena;
    arenaNames_.push_back({run, static_cast<std::uint32_t>(arena_.size())});
    arena_.append(name);
  }
  runs_.push_back(added);
}

void LineOrigins::Number(std::vector<NumberRun>& runs, std::uint32_t line, std::uint64_t number) {
  if (runs.empty() || NumberAt(runs, line) != number) runs.push_back({line, number});
}

std::uint64_t LineOrigins::NumberAt(const std::vector<NumberRun>& runs, std::uint32_t line) {
  const NumberRun& run =
      runs[LastAtMost(runs, line, [](const NumberRun& r) { return r.FirstLine; })];
  return run.FirstNumber + (line - run.FirstLine);
}

void LineOrigins::Clear() {
  // swap, not clear(): a million-line pane's storage goes back with it.
  std::vector<quarrix::LineKind>().swap(kinds_);
  std::vector<PathRun>().swap(runs_);
  std::vector<Folder>().swap(folders_);
  std::vector<ArenaName>().swap(arenaNames_);
  std::string().swap(arena_);
  std::vector<NumberRun>().swap(numbers_);
  std::vector<NumberRun>().swap(fileNumbers_);
  lastPath_.reset();
}

std::optional<LineOrigins::Origin> LineOrigins::At(qsizetype line) const {
  if (line < 0 || line >= Count()) return std::nullopt;
  const auto at = static_cast<std::uint32_t>(line);
  Origin origin;
  origin.Kind = kinds_[at];
  if (quarrix::IsFrameLine(origin.Kind)) {
    origin.LineNumber = NumberAt(numbers_, at);
    origin.FileLineNumber = NumberAt(fileNumbers_, at);
  }
  const auto run = static_cast<std::uint32_t>(
      LastAtMost(runs_, at, [](const PathRun& r) { return r.FirstLine; }));
  const Folder& folder =
      folders_[LastAtMost(folders_, run, [](const Folder& f) { return f.FirstRun; })];
  if (!folder.Text) return origin;
  const PathRun& path = runs_[run];
  std::string_view name;
  if (path.NameOffset != kNameInArena) {
    name = texts_.At(path.FirstLine).Text.substr(path.NameOffset, path.NameLength);
  } else {
    const ArenaName& stored =
        arenaNames_[LastAtMost(arenaNames_, run, [](const ArenaName& a) { return a.Run; })];
    name = std::string_view(arena_).substr(stored.Offset, path.NameLength);
  }
  origin.Path = *folder.Text;
  origin.Path->append(name);
  return origin;
}

std::size_t LineOrigins::MemoryBytes() const {
  std::size_t bytes = kinds_.capacity() * sizeof(quarrix::LineKind) +
                      runs_.capacity() * sizeof(PathRun) + folders_.capacity() * sizeof(Folder) +
                      arenaNames_.capacity() * sizeof(ArenaName) + arena_.capacity() +
                      (numbers_.capacity() + fileNumbers_.capacity()) * sizeof(NumberRun);
  for (const Folder& folder : folders_) {
    if (folder.Text) bytes += folder.Text->capacity();
  }
  return bytes;
}
