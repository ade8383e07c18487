// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Splitting a file specification into its folder and its name mask.
// DirectoryPart(p) + NamePart(p) == p for every p.
#include <string>
#include <string_view>

namespace quarrix {

inline constexpr char kPathSeparator = '/';

// The text up to and including the last "/"; empty when there is none
// (an empty folder part means the current folder).
std::string DirectoryPart(std::string_view path);

// The text after the last "/"; the whole path when there is none.
std::string NamePart(std::string_view path);

// The folder a directory part names, as a path of its own: without the
// trailing "/" (the root stays "/"), and "." for the empty part.
std::string FolderPath(std::string_view directoryPart);

}  // namespace quarrix
