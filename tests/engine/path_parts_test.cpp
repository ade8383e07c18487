// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/path_parts.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace quarrix {
namespace {

struct SplitCase {
  std::string path;
  std::string directory;
  std::string name;
};

TEST(PathParts, SplitsAtTheLastSlashAndJoinsBackToThePath) {
  const SplitCase cases[] = {
      {"", "", ""},
      {"*.txt", "", "*.txt"},  // no folder: the current one
      {"/", "/", ""},          // the root, no mask
      {"/*.*", "/", "*.*"},
      {"/usr/", "/usr/", ""},  // a folder alone keeps its "/"
      {"/usr/share/*.desktop", "/usr/share/", "*.desktop"},
      {"relative/dir/a?.c", "relative/dir/", "a?.c"},
      {"//double//slash", "//double//", "slash"},
      {"D:*.txt", "", "D:*.txt"},                  // ":" is part of a name here
      {"C:\\data\\*.txt", "", "C:\\data\\*.txt"},  // so is "\"
      {"/odd/new\nline/\xff\xfe", "/odd/new\nline/", "\xff\xfe"},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE("path: " + c.path);
    EXPECT_EQ(DirectoryPart(c.path), c.directory);
    EXPECT_EQ(NamePart(c.path), c.name);
    EXPECT_EQ(DirectoryPart(c.path) + NamePart(c.path), c.path);
  }
}

TEST(PathParts, AFolderPathDropsTheTrailingSlashButNeverNamesNothing) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "."}, {"/", "/"}, {"//", "/"}, {"/usr/", "/usr"}, {"rel/dir//", "rel/dir"}};
  for (const auto& [directory, folder] : cases)
    EXPECT_EQ(FolderPath(directory), folder) << directory;
}

// Choosing a folder for a file specification keeps the specification's name
// mask and puts the folder (with its "/") in front of it; the window composes
// that text, the parts must then read it back as folder and mask.
struct FolderCase {
  std::string spec;
  std::string folder;    // as a folder picker gives it: no trailing "/" but for the root
  std::string composed;  // the new specification
};

TEST(PathParts, ReadBackASpecificationComposedFromAChosenFolder) {
  const FolderCase cases[] = {
      {"*.*", "/usr", "/usr/*.*"},
      {"/src/*.cpp", "/", "/*.cpp"},
      {"/tmp/*.txt", "/var/log", "/var/log/*.txt"},
      {"/tmp/", "/var/log", "/var/log/"},
      {"/tmp", "/var/log", "/var/log/tmp"},
  };
  for (const FolderCase& c : cases) {
    SCOPED_TRACE("spec: " + c.spec + ", folder: " + c.folder);
    const std::string folderWithSlash = c.folder == "/" ? c.folder : c.folder + "/";
    EXPECT_EQ(folderWithSlash + NamePart(c.spec), c.composed);
    EXPECT_EQ(DirectoryPart(c.composed), folderWithSlash);
    EXPECT_EQ(NamePart(c.composed), NamePart(c.spec));
  }
}

}  // namespace
}  // namespace quarrix
