// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Carries a worker's hand-overs out on the window's thread. The worker's
// notifier only posts one queued call (and none while one is already on its
// way), so it stays cheap on the worker's side; the call then serves every
// effect that comes while it runs, for one serve slice at the most. A slice
// that runs out with effects left posts the next call itself, from this
// thread; the event loop does not deliver a call posted while it delivers
// calls, so timers and input wait two slices at the most. Nested event loops
// (a modal dialog) keep serving, since they deliver posted calls too.
#include <QObject>

#include <atomic>

namespace quarrix {
class HandOver;
}

class HandOverPump : public QObject {
  Q_OBJECT

 public:
  // Sets hand's notifier: create the pump before the worker's first run.
  HandOverPump(quarrix::HandOver& hand, QObject* parent);

 private:
  void Notify();
  void Serve();

  quarrix::HandOver& hand_;
  std::atomic<bool> callPosted_{false};
};
