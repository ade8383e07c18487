// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Stands in for a file system call that does not come back (a hung network
// or FUSE mount): a thread that enters it stays there until the test lets it
// go. Tests put HungFolders in as a worker's folders, so that the worker's
// thread is held in its first open of a folder, outside any hand-over, just
// where a hung mount holds it.
// It lets go by itself after half a minute, so that a program that waits for
// it fails its checks rather than hangs.
#include <condition_variable>
#include <mutex>

#include "engine/walk/folder_source.h"

namespace quarrix::testing {

class HungCall {
 public:
  // Blocks the calling thread until Release(), or half a minute.
  void Enter();
  // Whether a thread has entered.
  bool Entered();
  void Release();

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  bool entered_ = false;     // guarded by mutex_
  bool isReleased_ = false;  // guarded by mutex_
};

// Folders whose every open enters hung, then fails with EIO, as an open on a
// mount that stopped answering finally does.
class HungFolders : public FolderSource {
 public:
  explicit HungFolders(HungCall& hung) : hung_(hung) {}
  int Open(int parent, const char* name, int flags) override;

 private:
  HungCall& hung_;
};

}  // namespace quarrix::testing
