// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/hand_over_pump.h"

#include <QMetaObject>

#include "engine/hand_over/hand_over.h"

HandOverPump::HandOverPump(quarrix::HandOver& hand, QObject* parent)
    : QObject(parent), hand_(hand) {
  hand_.SetNotifier([this] { Notify(); });
}

void HandOverPump::Notify() {
  if (!callPosted_.exchange(true)) {
    QMetaObject::invokeMethod(this, &HandOverPump::Serve, Qt::QueuedConnection);
  }
}

void HandOverPump::Serve() {
  // Cleared before serving: an effect posted from here on finds no call on
  // its way and posts one, so none is ever left waiting.
  callPosted_ = false;
  hand_.ServePending();
}
