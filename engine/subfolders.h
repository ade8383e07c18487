// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The folders a walk goes down into from a folder whose entries it has read:
// the real subfolders, in the order the file system yields them, without
// "." and "..", hidden ones, or links. A link to a folder is never followed
// (it shows as a system folder, which the walk's filter passes over), so a
// link's target is never asked for: on a cold disk that ask would read an
// inode, often in some other folder, for nothing.
#include <string>
#include <vector>

#include "engine/folder_entries.h"

namespace quarrix {

// Appends the subfolders' names to `names`. Only an entry whose type the
// file system leaves unknown costs a status call, made in `folder`.
void AppendSubfolders(const FolderEntries& entries, int folder, std::vector<std::string>& names);

}  // namespace quarrix
