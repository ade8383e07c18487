// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Builds a tree by names relative to each parent folder, so that it may go
// deeper than any path the system takes (TempTree works with whole paths).
//
//   FolderMaker folder(tree.Path("deep"));
//   for (int i = 0; i < 3000; ++i) folder = folder.Make("d");
//   folder.File("bottom.txt", "needle\n");
#include <string>
#include <vector>

#include "engine/unique_fd.h"

namespace quarrix::testing {

class FolderMaker {
 public:
  // An existing folder; every helper throws std::runtime_error when the
  // file system refuses.
  explicit FolderMaker(const std::string& path);

  // Makes the subfolder and returns it.
  FolderMaker Make(const std::string& name) const;
  FolderMaker Open(const std::string& name) const;
  void File(const std::string& name, const std::string& contents) const;
  // The subfolders, in the order the file system yields them.
  std::vector<std::string> SubfoldersInReadOrder() const;

 private:
  explicit FolderMaker(UniqueFd fd, const std::string& name);

  UniqueFd fd_;
};

}  // namespace quarrix::testing
