// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/walk/enumeration.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <optional>

#include "engine/date_time.h"
#include "engine/walk/attributes.h"
#include "engine/walk/wildcard_mask.h"

namespace quarrix {

struct EnumerationState {
  const FolderEntries* entries = nullptr;
  int folder = -1;
  std::size_t position = 0;  // of the next entry in entries
  std::string mask;
  int filter = 0;
  EntryDetail detail = EntryDetail::Full;
};

namespace {

constexpr int kFilteredBits = faHidden | faSysFile | faVolumeID | faDirectory;

bool PassesFilter(int attributes, int filter) {
  return (attributes & kFilteredBits & ~filter) == 0;
}

bool IsDotOrDotDot(std::string_view name) { return name == "." || name == ".."; }

int HiddenAttribute(std::string_view name) {
  return (name.front() == '.' && !IsDotOrDotDot(name)) ? faHidden : 0;
}

int KindAttributes(mode_t mode) {
  if (S_ISDIR(mode)) return faDirectory;
  if (S_ISREG(mode)) return faArchive;
  return faSysFile;  // device, FIFO, socket
}

// The kind as the directory entry itself tells it, when it does so for sure;
// links and file systems that leave the type unknown need a status call.
std::optional<int> KindAttributesFromEntryType(unsigned char type) {
  switch (type) {
    case DT_DIR: return faDirectory;
    case DT_REG: return faArchive;
    case DT_CHR:
    case DT_BLK:
    case DT_FIFO:
    case DT_SOCK: return faSysFile;
    default: return std::nullopt;
  }
}

struct EntryFacts {
  int attributes = 0;  // kind and read-only, without hidden
  std::int64_t size = 0;
  time_t modified = 0;
  bool regular = false;
  std::uint64_t inode = 0;
  int targetError = 0;
};

// Everything the record needs from status calls, following a link to its
// target. Nothing when the entry can no longer be examined (removed since the
// folder was read, or its folder is readable but not searchable).
std::optional<EntryFacts> ExamineEntry(int folder, const char* name) {
  struct stat own {};
  if (fstatat(folder, name, &own, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  const struct stat* described = &own;
  struct stat target {};
  int linkAttributes = 0;
  if (S_ISLNK(own.st_mode)) {
    if (fstatat(folder, name, &target, 0) == 0) {
      described = &target;
      // A link to a folder is shown as a system folder: the walk then never
      // follows it, which also keeps it out of link loops.
      if (S_ISDIR(target.st_mode)) linkAttributes = faSysFile;
    } else {
      // Dangling, or a loop: listed as a plain file, and never opened.
      return EntryFacts{faArchive, own.st_size, own.st_mtime, false, own.st_ino, errno};
    }
  }
  EntryFacts facts;
  facts.attributes = KindAttributes(described->st_mode) | linkAttributes;
  if ((described->st_mode & S_IWUSR) == 0) facts.attributes |= faReadOnly;
  facts.size = described->st_size;
  facts.modified = described->st_mtime;
  facts.regular = S_ISREG(described->st_mode);
  facts.inode = described->st_ino;
  return facts;
}

// Reads on until an entry passes mask and filter, and fills the record with it.
bool ReadMatchingEntry(EnumerationState& state, TSearchRec& record) {
  FolderEntry entry;
  while (state.entries->Next(state.position, entry)) {
    const std::string_view name = entry.Name;
    if (name.empty() || !MatchesMask(name, state.mask)) continue;

    const int hidden = HiddenAttribute(name);
    if (!PassesFilter(hidden, state.filter)) continue;

    const std::optional<int> kind = KindAttributesFromEntryType(entry.Type);
    if (kind && !PassesFilter(hidden | *kind, state.filter)) continue;

    if (kind && state.detail == EntryDetail::NameAndKind) {
      record.Name.assign(name);
      record.Attr = hidden | *kind;
      record.Size = 0;
      record.Time = {};
      record.Regular = entry.Type == DT_REG;
      record.Inode = entry.Inode;
      record.TargetError = 0;
      return true;
    }

    const std::optional<EntryFacts> facts = ExamineEntry(state.folder, name.data());
    if (!facts) continue;
    const int attributes = hidden | facts->attributes;
    if (!PassesFilter(attributes, state.filter)) continue;
    record.Name.assign(name);
    record.Attr = attributes;
    record.Size = facts->size;
    record.Time = LocalTimeFields(facts->modified);
    record.Regular = facts->regular;
    record.Inode = facts->inode;
    record.TargetError = facts->targetError;
    return true;
  }
  return false;
}

bool Start(std::unique_ptr<EnumerationState> state, std::string_view mask, int filter,
           EntryDetail detail, TSearchRec& record) {
  if (mask.empty()) return false;
  state->mask.assign(mask);
  state->filter = filter;
  state->detail = detail;
  record.Enumeration = std::move(state);
  if (ReadMatchingEntry(*record.Enumeration, record)) return true;
  EnumClose(record);
  return false;
}

}  // namespace

bool EnumFirst(const FolderEntries& entries, int folder, std::string_view mask, int filter,
               TSearchRec& record, EntryDetail detail) {
  EnumClose(record);
  auto state = std::make_unique<EnumerationState>();
  state->entries = &entries;
  state->folder = folder;
  return Start(std::move(state), mask, filter, detail, record);
}

bool EnumNext(TSearchRec& record) {
  return record.Enumeration != nullptr && ReadMatchingEntry(*record.Enumeration, record);
}

void EnumClose(TSearchRec& record) { record.Enumeration.reset(); }

TSearchRec::TSearchRec() = default;
TSearchRec::~TSearchRec() = default;

}  // namespace quarrix
