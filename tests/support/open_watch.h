// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tells which entries of one folder were opened, by anybody, while it was
// watched (inotify). For tests that must show that something was never
// opened: a FIFO whose writer would be released, a device, a file read back.
//
//   OpenWatch watch(tree.Path("dev"));
//   ... run the search ...
//   EXPECT_EQ(watch.Opened().count("zero"), 0u);
#include <set>
#include <string>

namespace quarrix::testing {

class OpenWatch {
 public:
  explicit OpenWatch(const std::string& folder);  // throws std::runtime_error
  ~OpenWatch();
  OpenWatch(const OpenWatch&) = delete;
  OpenWatch& operator=(const OpenWatch&) = delete;

  // Names opened since the watch began (the folder itself is not named).
  std::set<std::string> Opened();

 private:
  int fd_ = -1;
  std::set<std::string> opened_;
};

}  // namespace quarrix::testing
