#pragma once
// Directory enumeration over a TSearchRec: entries in the order the file
// system yields them, "." and ".." included, unsorted.
#include <string_view>

#include "engine/search_rec.h"

namespace quarrix {

// How much of each entry the caller needs. NameAndKind fills Name and Attr
// but may leave Size, Time and the read-only bit zero when the directory
// entry's type alone settles the filter: the walk only asks for folders, and
// a status call per file costs many times what reading the folder does.
enum class EntryDetail { Full, NameAndKind };

// An entry whose status is needed but cannot be read (removed after the
// folder was read, or in a folder that may be read but not searched) is
// passed over.
//
// pattern: a folder part followed by a name mask. filter: an entry whose
// hidden, system, volume or directory bit is not in the filter is passed over.
// Returns true with the first matching entry in record; false when there is
// none for whatever reason (no match, missing or unreadable folder, empty
// pattern or empty mask), and the record's enumeration is then closed.
// After false, errno holds why the folder could not be opened, or 0 when
// that was not the reason.
bool EnumFirst(std::string_view pattern, int filter, TSearchRec& record,
               EntryDetail detail = EntryDetail::Full);

// The next entry that passes the same mask and filter; false at the end or on
// any error (the enumeration stays open until EnumClose).
bool EnumNext(TSearchRec& record);

// Ends the enumeration; nothing happens when it is already closed.
void EnumClose(TSearchRec& record);

}  // namespace quarrix
