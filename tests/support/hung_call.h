// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Stands in for a file system call that does not come back (a hung network
// or FUSE mount): a thread that enters it stays there until the test lets it
// go. Tests hook it into a worker's OnOpenFailure, which the walk calls on the
// worker's thread outside any hand-over, just where a hung open holds it.
// It lets go by itself after half a minute, so that a program that waits for
// it fails its checks rather than hangs.
#include <condition_variable>
#include <mutex>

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

}  // namespace quarrix::testing
