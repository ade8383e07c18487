// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/path_parts.h"

namespace quarrix {

namespace {

// Length of the folder part: everything up to and including the last "/".
std::size_t DirectoryLength(std::string_view path) {
  const std::size_t separator = path.rfind(kPathSeparator);
  return separator == std::string_view::npos ? 0 : separator + 1;
}

}  // namespace

std::string DirectoryPart(std::string_view path) {
  return std::string(path.substr(0, DirectoryLength(path)));
}

std::string NamePart(std::string_view path) {
  return std::string(path.substr(DirectoryLength(path)));
}

std::string FolderPath(std::string_view directoryPart) {
  if (directoryPart.empty()) return ".";
  while (directoryPart.size() > 1 && directoryPart.back() == kPathSeparator)
    directoryPart.remove_suffix(1);
  return std::string(directoryPart);
}

}  // namespace quarrix
