// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The enumeration of a pattern, a folder part followed by a name mask, for
// tests: the folder opened by its path and read, as a walk's start is, then
// enumerated in place. Holds the folder while its enumeration runs.
#include <string>

#include "engine/unique_fd.h"
#include "engine/walk/enumeration.h"
#include "engine/walk/folder_entries.h"

namespace quarrix::testing {

class PatternEnumeration {
 public:
  // EnumFirst on the pattern's folder; false also when the folder does not
  // open, or the pattern holds a NUL.
  bool First(const std::string& pattern, int filter, TSearchRec& record,
             EntryDetail detail = EntryDetail::Full);

 private:
  UniqueFd folder_;
  FolderEntries entries_;
};

}  // namespace quarrix::testing
