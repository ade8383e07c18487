// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/hand_over/park_gate.h"

namespace quarrix {

void ParkGate::Park(const std::function<void()>& onParked) {
  std::unique_lock lock(mutex_);
  if (!wakePending_) {
    parked_ = true;
    // Runs with mutex_ held, so onParked must not call Wake() or IsParked() on this gate; another
    // thread's Wake() blocks until the wait below releases the lock.
    if (onParked) onParked();
    woken_.wait(lock, [this] { return wakePending_; });
    parked_ = false;
  }
  // Wakes don't add up: two before a Park() release just one.
  wakePending_ = false;
}

void ParkGate::Wake() {
  {
    std::lock_guard lock(mutex_);
    wakePending_ = true;
  }
  woken_.notify_one();
}

bool ParkGate::IsParked() {
  std::lock_guard lock(mutex_);
  return parked_;
}

}  // namespace quarrix
