// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A throw-away folder tree for tests, benchmarks and fuzz runs.
//
//   quarrix::TempTree tree;                 // a fresh folder under $TMPDIR or /tmp
//   tree.AddFile("src/a.txt", "hello\n");   // parent folders are made as needed
//   tree.AddSymlink("link", "src");         // target stored as given
//   EnumFirst(tree.Path("src/*.txt"), ...);
//
// Relative paths are bytes like any file name (a newline or invalid UTF-8 is
// fine). Every helper throws std::runtime_error naming the path and the cause
// when the file system refuses. The destructor removes the whole tree, also
// read-only or unreadable folders inside it and folders deeper than any path
// may reach, and never follows a link out.
// Not copyable; not meant for use from several threads at once.
#include <ctime>
#include <string>
#include <string_view>

namespace quarrix {

class TempTree {
 public:
  // A fresh folder under `base`; under $TMPDIR (or /tmp) when it is empty.
  explicit TempTree(const std::string& base = {});
  ~TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  // The tree's absolute folder, without a trailing "/".
  const std::string& Root() const { return root_; }

  // Root() + "/" + relPath; Root() + "/" for an empty relPath.
  std::string Path(std::string_view relPath = {}) const;

  // Each returns Path(relPath).
  std::string AddFile(std::string_view relPath, std::string_view contents = {});
  std::string AddDir(std::string_view relPath);
  std::string AddSymlink(std::string_view relPath, std::string_view target);
  std::string AddFifo(std::string_view relPath);
  // A character device node (root only), such as /dev/zero's 1, 5.
  std::string AddCharDevice(std::string_view relPath, unsigned major, unsigned minor);
  // A Unix socket's file, left behind by a socket bound and closed.
  std::string AddSocket(std::string_view relPath);

  // Sets the last-write time (seconds since the epoch) of an entry, not
  // following a link.
  void SetModifiedTime(std::string_view relPath, std::time_t when);

  // Takes away every permission of an entry (the destructor gives them back).
  // Returns whether that really stops reading a folder: it does not for root
  // or a process with CAP_DAC_OVERRIDE, where a test should GTEST_SKIP.
  bool MakeUnreadable(std::string_view relPath);

 private:
  void MakeParents(std::string_view relPath);

  std::string root_;
};

}  // namespace quarrix
