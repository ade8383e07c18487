// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A main frame and its About box as start-up makes them, shown and active.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include "app/about_box.h"
#include "app/main_form.h"
#include "tests/support/hang_limit.h"
#include "ui/search_window.h"

// Stands a frame and an About box behind the globals MainForm and AboutBox for one scope, so
// instances must not overlap. A frame that stays inactive past kHang only brings a warning.
struct RunningFrame {
  RunningFrame() {
    MainForm = &Frame;
    AboutBox = &About;
    Frame.resize(1200, 800);
    Frame.show();
    if (!QTest::qWaitForWindowActive(&Frame, kHang)) qWarning("the frame did not become active");
  }
  ~RunningFrame() {
    AboutBox = nullptr;
    MainForm = nullptr;
  }
  RunningFrame(const RunningFrame&) = delete;
  RunningFrame& operator=(const RunningFrame&) = delete;

  Tfrm_dax* OpenWindow() {
    Frame.FileNew1->trigger();
    return Active();
  }
  Tfrm_dax* Active() const {
    QMdiSubWindow* child = Frame.MdiArea->currentSubWindow();
    return child ? qobject_cast<Tfrm_dax*>(child->widget()) : nullptr;
  }

  // Must stay above About, whose constructor takes this address; destruction runs in reverse, so
  // About goes first.
  TMainForm Frame;
  TAboutBox About{&Frame};
};

inline QMdiSubWindow* ChildOf(Tfrm_dax* window) {
  return qobject_cast<QMdiSubWindow*>(window->parentWidget());
}
