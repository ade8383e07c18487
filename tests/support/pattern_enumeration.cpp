// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/pattern_enumeration.h"

#include "engine/path_parts.h"
#include "engine/walk/folder_source.h"

namespace quarrix::testing {

// Splits the pattern into folder and mask, opens and reads the folder into the members, which keep
// it open after First returns, and starts the enumeration on them.
bool PatternEnumeration::First(const std::string& pattern, int filter, TSearchRec& record,
                               EntryDetail detail) {
  // Comes before Reset, which gives up the folder of an earlier enumeration.
  EnumClose(record);
  const std::string directory = DirectoryPart(pattern);
  if (pattern.find('\0') != std::string::npos) return false;
  folder_.Reset(OpenNamedFolder(SystemFolders(), FolderPath(directory)));
  if (!folder_.IsOpen()) return false;
  entries_.Read(SystemFolders(), folder_.Get());
  return EnumFirst(entries_, folder_.Get(), NamePart(pattern), filter, record, detail);
}

}  // namespace quarrix::testing
