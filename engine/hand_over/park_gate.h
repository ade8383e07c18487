// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// ParkGate: the worker parks itself between runs; the window wakes it.
// A wake is never lost: one given while the worker is still running is kept,
// and the worker's next Park() returns at once.
#include <condition_variable>
#include <functional>
#include <mutex>

namespace quarrix {

class ParkGate {
 public:
  // Worker: waits for a wake (or returns at once when one is kept).
  // onParked runs once the worker counts as parked, before it sleeps.
  void Park(const std::function<void()>& onParked = {});
  // Window: wakes a parked worker, or keeps the wake for its next Park().
  void Wake();
  // Whether the worker is waiting in Park() right now.
  bool IsParked();

 private:
  std::mutex mutex_;
  std::condition_variable woken_;
  bool wakePending_ = false;  // guarded by mutex_
  bool parked_ = false;       // guarded by mutex_
};

}  // namespace quarrix
