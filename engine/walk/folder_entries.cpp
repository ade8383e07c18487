// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/walk/folder_entries.h"

#include <dirent.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace quarrix {
namespace {

// What one read asks for; a folder of a few hundred entries takes one read
// and the one that finds the end.
constexpr std::size_t kReadSize = 32 * 1024;

// Copies the bytes out rather than casting the pointer, since a field in a char buffer need not
// lie at an address aligned for its type.
template <typename Field>
Field FieldAt(const char* record, std::size_t offset) {
  Field value;
  std::memcpy(&value, record + offset, sizeof value);
  return value;
}

}  // namespace

int FolderEntries::Read(FolderSource& source, int folder, std::atomic<std::uint32_t>* reads) {
  size_ = 0;
  for (;;) {
    // Room for a full read is made behind what is already there; the resize may move the buffer,
    // so its address is taken afresh for each read. The vector never shrinks, so only size_ tells
    // which bytes belong to this folder.
    if (records_.size() < size_ + kReadSize) records_.resize(size_ + kReadSize);
    const ssize_t got = source.ReadEntries(folder, records_.data() + size_, kReadSize);
    if (reads != nullptr) reads->fetch_add(1, std::memory_order_relaxed);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return 0;
    size_ += static_cast<std::size_t>(got);
  }
}

bool FolderEntries::Next(std::size_t& position, FolderEntry& entry) const {
  constexpr std::size_t kNameOffset = offsetof(dirent64, d_name);
  if (position + kNameOffset >= size_) return false;
  const char* record = records_.data() + position;
  const auto length = FieldAt<unsigned short>(record, offsetof(dirent64, d_reclen));
  // A length of zero would leave position where it is and the caller looping; one past size_ would
  // reach bytes left from an earlier folder.
  if (length <= kNameOffset || position + length > size_) return false;  // never from a sound read
  const char* name = record + kNameOffset;
  // Padding may follow the name's NUL, so the record's length alone does not give the name's. The
  // view points into records_ and lasts until the next Read.
  entry.Name = std::string_view(name, strnlen(name, length - kNameOffset));
  entry.Type = FieldAt<unsigned char>(record, offsetof(dirent64, d_type));
  entry.Inode = FieldAt<std::uint64_t>(record, offsetof(dirent64, d_ino));
  position += length;
  return true;
}

}  // namespace quarrix
