#include "engine/enumeration.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "engine/attributes.h"
#include "engine/path_parts.h"
#include "engine/wildcard_mask.h"

namespace quarrix {

struct EnumerationState {
  DIR* stream = nullptr;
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

FileTimeFields LocalTimeFields(time_t seconds) {
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return {};  // left invalid: conversion reports it
  FileTimeFields fields;
  fields.Year = local.tm_year + 1900;
  fields.Month = local.tm_mon + 1;
  fields.Day = local.tm_mday;
  fields.Hour = local.tm_hour;
  fields.Minute = local.tm_min;
  // Two-second resolution; a leap second (60) stays within the minute.
  fields.Second = std::min(local.tm_sec, 59) & ~1;
  return fields;
}

struct EntryFacts {
  int attributes = 0;  // kind and read-only, without hidden
  std::int64_t size = 0;
  time_t modified = 0;
};

// Everything the record needs from status calls, following a link to its
// target. Nothing when the entry can no longer be examined (removed since the
// folder was read, or its folder is readable but not searchable).
std::optional<EntryFacts> ExamineEntry(int directoryFd, const char* name) {
  struct stat own {};
  if (fstatat(directoryFd, name, &own, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  const struct stat* described = &own;
  struct stat target {};
  int linkAttributes = 0;
  if (S_ISLNK(own.st_mode)) {
    if (fstatat(directoryFd, name, &target, 0) == 0) {
      described = &target;
      // A link to a folder is shown as a system folder: the walk then never
      // follows it, which also keeps it out of link loops.
      if (S_ISDIR(target.st_mode)) linkAttributes = faSysFile;
    } else {
      return EntryFacts{faArchive, own.st_size, own.st_mtime};  // dangling: a plain file
    }
  }
  EntryFacts facts;
  facts.attributes = KindAttributes(described->st_mode) | linkAttributes;
  if ((described->st_mode & S_IWUSR) == 0) facts.attributes |= faReadOnly;
  facts.size = described->st_size;
  facts.modified = described->st_mtime;
  return facts;
}

// Reads on until an entry passes mask and filter, and fills the record with it.
bool ReadMatchingEntry(EnumerationState& state, TSearchRec& record) {
  const int directoryFd = dirfd(state.stream);
  while (true) {
    errno = 0;
    const dirent* entry = readdir(state.stream);
    if (entry == nullptr) return false;  // the end, or a read error: both end the enumeration
    const std::string_view name(entry->d_name);
    if (name.empty() || !MatchesMask(name, state.mask)) continue;

    const int hidden = HiddenAttribute(name);
    if (!PassesFilter(hidden, state.filter)) continue;

    const std::optional<int> kind = KindAttributesFromEntryType(entry->d_type);
    if (kind && !PassesFilter(hidden | *kind, state.filter)) continue;

    if (kind && state.detail == EntryDetail::NameAndKind) {
      record.Name.assign(name);
      record.Attr = hidden | *kind;
      record.Size = 0;
      record.Time = {};
      return true;
    }

    const std::optional<EntryFacts> facts = ExamineEntry(directoryFd, entry->d_name);
    if (!facts) continue;
    const int attributes = hidden | facts->attributes;
    if (!PassesFilter(attributes, state.filter)) continue;
    record.Name.assign(name);
    record.Attr = attributes;
    record.Size = facts->size;
    record.Time = LocalTimeFields(facts->modified);
    return true;
  }
}

DIR* OpenDirectory(const std::string& directory) {
  // opendir opens with O_DIRECTORY | O_NONBLOCK | O_CLOEXEC, so a FIFO is
  // never opened as a folder; unlike open + fdopendir it costs no fcntl calls,
  // and every folder is opened twice per run.
  return opendir(directory.empty() ? "." : directory.c_str());
}

}  // namespace

bool EnumFirst(std::string_view pattern, int filter, TSearchRec& record, EntryDetail detail) {
  EnumClose(record);
  errno = 0;
  std::string directory = DirectoryPart(pattern);
  std::string mask = NamePart(pattern);
  // A NUL would cut the folder's path short and open some other folder.
  if (mask.empty() || directory.find('\0') != std::string::npos) return false;

  auto state = std::make_unique<EnumerationState>();
  state->stream = OpenDirectory(directory);
  if (state->stream == nullptr) return false;
  state->mask = std::move(mask);
  state->filter = filter;
  state->detail = detail;
  record.Enumeration = state.release();
  if (ReadMatchingEntry(*record.Enumeration, record)) return true;
  EnumClose(record);
  errno = 0;
  return false;
}

bool EnumNext(TSearchRec& record) {
  if (record.Enumeration == nullptr) return false;
  return ReadMatchingEntry(*record.Enumeration, record);
}

void EnumClose(TSearchRec& record) {
  if (record.Enumeration == nullptr) return;
  closedir(record.Enumeration->stream);
  delete record.Enumeration;
  record.Enumeration = nullptr;
}

TSearchRec::~TSearchRec() { EnumClose(*this); }

}  // namespace quarrix
