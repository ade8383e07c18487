// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// AdaptiveMutex: a mutex whose waiter spins a short while before it sleeps.
//
// The look-ahead's lock is held for a few map operations at a time, by a
// helper per CPU and the worker: a waiter that sleeps at once costs itself a
// switch and the holder a wake-up, far longer than the hold it waits out. On
// 15 CPUs the worker, which alone reports, was put to sleep at it some 1,700
// times in a search of the Linux tree, and spent half its time in the
// scheduler. glibc's adaptive kind spins a bounded number of rounds first
// (its mutex spin count), and behaves as a plain mutex past them.
#include <pthread.h>

namespace quarrix {

class AdaptiveMutex {
 public:
  AdaptiveMutex() {
    pthread_mutexattr_t attributes;
    ::pthread_mutexattr_init(&attributes);
    ::pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ADAPTIVE_NP);
    ::pthread_mutex_init(&mutex_, &attributes);
    ::pthread_mutexattr_destroy(&attributes);
  }
  ~AdaptiveMutex() { ::pthread_mutex_destroy(&mutex_); }
  AdaptiveMutex(const AdaptiveMutex&) = delete;
  AdaptiveMutex& operator=(const AdaptiveMutex&) = delete;

  void lock() { ::pthread_mutex_lock(&mutex_); }
  bool try_lock() { return ::pthread_mutex_trylock(&mutex_) == 0; }
  void unlock() { ::pthread_mutex_unlock(&mutex_); }

 private:
  pthread_mutex_t mutex_;
};

}  // namespace quarrix
