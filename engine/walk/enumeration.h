// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Directory enumeration over a TSearchRec: entries in the order the file
// system yields them, "." and ".." included, unsorted.
#include <string_view>

#include "engine/walk/folder_entries.h"
#include "engine/walk/search_rec.h"

namespace quarrix {

// How much of each entry the caller needs. NameAndKind fills Name, Attr and
// what the text search needs (Regular, Inode, TargetError) but may leave
// Size, Time and the read-only bit zero when the directory entry's type
// alone settles them: a status call per file costs many times what reading
// the folder does.
enum class EntryDetail { Full, NameAndKind };

// An entry whose status is needed but cannot be read (removed after the
// folder was read, or in a folder that may be read but not searched) is
// passed over.
//
// mask: a name mask (wildcard_mask.h). filter: an entry whose hidden,
// system, volume or directory bit is not in the filter is passed over.
// Returns true with the first matching entry in record; false when there is
// none (no match, empty mask), and the record's enumeration is then closed.
//
// The folder's entries were read before (folder_entries.h); status calls go
// to `folder`, the folder's descriptor. Both must outlast the enumeration.
bool EnumFirst(const FolderEntries& entries, int folder, std::string_view mask, int filter,
               TSearchRec& record, EntryDetail detail = EntryDetail::Full);

// The next entry that passes the same mask and filter; false at the end (the
// enumeration stays open until EnumClose, or the record's end).
bool EnumNext(TSearchRec& record);

// Ends the enumeration; nothing happens when it is already closed.
void EnumClose(TSearchRec& record);

}  // namespace quarrix
