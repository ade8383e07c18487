// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ahead/folder_facts.h"

namespace quarrix {

// Copies an entry's fields out of an enumeration record and back; From fills them by position, so
// its order must match the member order of VisitedEntry.
VisitedEntry VisitedEntry::From(const TSearchRec& record) {
  return {record.Name,    record.Size,  record.Attr,       record.Time,
          record.Regular, record.Inode, record.TargetError};
}

void VisitedEntry::CopyTo(TSearchRec& record) const {
  record.Name = Name;
  record.Size = Size;
  record.Attr = Attr;
  record.Time = Time;
  record.Regular = Regular;
  record.Inode = Inode;
  record.TargetError = TargetError;
}

}  // namespace quarrix
