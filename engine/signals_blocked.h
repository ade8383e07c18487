// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SignalsBlocked: every signal blocked on the calling thread for as long as
// it lives, so that the threads started meanwhile are born taking none.
//
// A thread that blocks signals itself, once it runs, may already have been
// picked for one sent to the process; one started under this guard never
// is, and a signal goes to the threads that handle it.
//
//   {
//     const SignalsBlocked blocked;
//     std::thread(...).detach();
//   }  // the caller's own mask is back
#include <signal.h>

namespace quarrix {

class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &before_);
  }
  ~SignalsBlocked() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  sigset_t before_;
};

}  // namespace quarrix
