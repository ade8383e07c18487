// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The directory-entry record that the enumeration fills.
#include <cstdint>
#include <memory>
#include <string>

namespace quarrix {

// A modification time as local-time fields, at the two-second resolution of
// the classic packed form (Second is always even). Kept as fields rather than
// packed so that years before 1980 still convert.
struct FileTimeFields {
  int Year = 0;
  int Month = 0;
  int Day = 0;
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
};

struct EnumerationState;  // only enumeration.cpp looks inside

struct TSearchRec {
  std::string Name;       // bytes as the file system has them, no folder
  std::int64_t Size = 0;  // full 64-bit size in bytes
  int Attr = 0;           // attribute bits (attributes.h)
  FileTimeFields Time;    // last write, local time

  // What the text search needs to know before it opens anything, learnt
  // from the folder's entry (or from a status call where the entry does not
  // tell, as for a link):
  // a regular file, or a link to one; nothing else is ever opened for reading;
  bool Regular = false;
  // the file's inode (for a link that was followed, its target's);
  std::uint64_t Inode = 0;
  // for a link that leads nowhere (dangling, or a loop of links), the errno
  // value of following it; 0 otherwise.
  int TargetError = 0;

  // The enumeration's own state: touched only by EnumFirst/EnumNext/EnumClose;
  // it ends with the record.
  std::unique_ptr<EnumerationState> Enumeration;

  TSearchRec();
  TSearchRec(const TSearchRec&) = delete;
  TSearchRec& operator=(const TSearchRec&) = delete;
  ~TSearchRec();
};

}  // namespace quarrix
