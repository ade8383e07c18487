// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// FolderFacts: what a helper found in one folder ahead of the worker
// (look_ahead.h): the entries the worker visits there, each as the worker's
// own enumeration would have filled its record, the subfolders the walk
// enters from it, and what the two passed over. The worker, when it comes
// to the folder, takes them instead of reading the folder again.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/file_identity.h"
#include "engine/walk/passed_over.h"
#include "engine/walk/search_rec.h"

namespace quarrix {

// A visited entry: the fields of its record the enumeration fills.
struct VisitedEntry {
  std::string Name;
  std::int64_t Size = 0;
  int Attr = 0;
  FileTimeFields Time;
  bool Regular = false;
  std::uint64_t Inode = 0;
  int TargetError = 0;

  static VisitedEntry From(const TSearchRec& record);
  void CopyTo(TSearchRec& record) const;
};

struct FolderFacts {
  FileIdentity Identity;                // of the folder read
  std::vector<VisitedEntry> Visited;    // in the order the enumeration yields them
  std::vector<std::string> Subfolders;  // to enter, in the order the walk takes them
  PassedOverCounts Passed;              // what the enumeration and the subfolders passed over
};

}  // namespace quarrix
