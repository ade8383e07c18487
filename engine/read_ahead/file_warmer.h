// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// FileWarmer: has the system start reading a file into the page cache, so
// that the search finds it there when it comes to it. Behind a seam, so that
// tests can see what the read-ahead asks for and hold it in a call.
//
// The real one opens exactly as the text search does (read-only, without
// waiting, never as a controlling terminal) and never through a link; it
// reads nothing itself: it asks for the file's first bytes and returns, the
// reading going on in the kernel.
#include <cstdint>
#include <memory>

namespace quarrix {

struct WarmOutcome {
  bool Opened = false;      // a regular file, opened and closed again
  bool Cached = false;      // its first bytes were in the cache already
  std::uint64_t Asked = 0;  // bytes asked to be read in
};

class FileWarmer {
 public:
  virtual ~FileWarmer() = default;
  // name: in the open folder `folder`. At most `limit` bytes from the start.
  // May be called from any thread.
  virtual WarmOutcome Warm(int folder, const char* name, std::uint64_t limit);
};

// The one that asks the system; it keeps no state.
std::shared_ptr<FileWarmer> SystemFileWarmer();

}  // namespace quarrix
