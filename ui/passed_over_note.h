// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// PassedOverNote: what the last search passed over, and why, told in the
// search window's status bar ("Passed over: 3 hidden folders, 93 links to
// folders") for the user who wonders why a file was not found. The pane's
// lines stay as they are.
//
// The note stands in the bar's own place, so the folder texts of a running
// search cover it, and it shows again once the bar is emptied at the end of
// the run. Too long for the bar, it ends in "…" on screen; the bar's tooltip
// and accessible description hold the whole text.
#include <QLabel>

#include <cstdint>

#include "engine/walk/passed_over.h"

class QStatusBar;

class PassedOverNote : public QLabel {
  Q_OBJECT

 public:
  // Goes into statusBar, which it also gives its tooltip.
  explicit PassedOverNote(QStatusBar& statusBar);

  // The reasons with a count, in a fixed order; empty when nothing was
  // passed over.
  static QString Text(const quarrix::PassedOverCounts& counts);

  void Show(const quarrix::PassedOverCounts& counts);
  void Clear();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QStatusBar& statusBar_;

  void SetNote(const QString& text);
  static QString Reason(quarrix::PassedOver reason, std::uint64_t count);
};
