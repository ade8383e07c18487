// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Folders of which one, by name, never opens, as the system refuses a folder
// without read permission to anybody but root.
#include <cerrno>
#include <string>
#include <utility>

#include "engine/walk/folder_source.h"

namespace quarrix::testing {

class RefusingFolders : public FolderSource {
 public:
  explicit RefusingFolders(std::string refused) : refused_(std::move(refused)) {}
  int Open(int parent, const char* name, int flags) override {
    if (refused_ == name) {
      errno = EACCES;
      return -1;
    }
    return FolderSource::Open(parent, name, flags);
  }

 private:
  std::string refused_;
};

}  // namespace quarrix::testing
