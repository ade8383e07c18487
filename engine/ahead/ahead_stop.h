// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The stop that the look-ahead (look_ahead.h) shares with its worker: the
// worker's stop and quit requests, and the machine's own end, which is for
// good. The machine's shared state derives from it and guards its own fields
// with mutex_ too.
#include <atomic>
#include <mutex>

#include "engine/ahead/adaptive_mutex.h"

namespace quarrix {

class AheadStop {
 public:
  AheadStop(const AheadStop&) = delete;
  AheadStop& operator=(const AheadStop&) = delete;

  // False for good once the worker asks for a stop, or has ended the
  // machine.
  bool GoOn() {
    std::lock_guard lock(mutex_);
    return GoOnLocked();
  }
  void End() {
    std::lock_guard lock(mutex_);
    EndLocked();
  }

 protected:
  AheadStop(const std::atomic<bool>& stop, const std::atomic<bool>& quit)
      : stop_(&stop), quit_(&quit) {}
  ~AheadStop() = default;

  // Drops the work the machine has queued and wakes every thread that
  // waits; mutex_ is held.
  virtual void DropWorkLocked() = 0;

  bool GoOnLocked() {
    if (!stopped_ && (stop_->load() || quit_->load())) EndLocked();
    return !stopped_;
  }
  void EndLocked() {
    stopped_ = true;
    DropWorkLocked();
  }
  bool StoppedLocked() const { return stopped_; }

  AdaptiveMutex mutex_;

 private:
  bool stopped_ = false;  // guarded by mutex_
  // The worker's requests: read under mutex_ while !stopped_ only, since the
  // worker may be gone once it has ended the machine.
  const std::atomic<bool>* stop_;
  const std::atomic<bool>* quit_;
};

}  // namespace quarrix
