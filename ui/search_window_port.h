// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The search window as its worker sees it. The worker's HandOver calls these
// on the window's thread while the worker waits, so they touch the widgets
// directly. Each effect that could let the user see the pane (the error box,
// the busy cursor and the animation, which mark a run's start and end) first
// brings the pane's view up to date, so what the user sees happens in the
// order the worker wrote it.
#include "engine/window_port.h"

#include <QPointer>
#include <QString>

class FindFileAnimation;
class PassedOverNote;
class QMessageBox;
class QStatusBar;
class QWidget;
class ResultPane;

class SearchWindowPort final : public quarrix::WindowPort {
 public:
  SearchWindowPort(QWidget& window, ResultPane& pane, QStatusBar& statusBar,
                   PassedOverNote& passedOver, FindFileAnimation& animation);

  void AppendLine(std::string_view text, const quarrix::TextAttributes& attributes,
                  quarrix::LineKind kind, const quarrix::LineOrigin& origin) override;
  void ScrollCaretIntoView() override;
  void ShowStatusText(std::string_view text) override;
  void SetAnimationActive(bool active) override;
  void SetBusyCursor(bool busy) override;
  // Modal, but for a run ended by its full pane: the run is over, and a box
  // that held every window for it would also hold the other windows' runs
  // and their closing. That one opens a box that waits for nobody, as read
  // errors do.
  void ShowError(std::string_view message) override;
  // The first read error of a run opens a box that waits for nobody: the run
  // goes on, and each later read error of the run is counted in that box's
  // text, with no new box.
  void ReportReadFailure(std::string_view path, int errorNumber) override;
  // Told in the status bar, where it shows once the run has emptied the
  // bar; the window takes it away as the next search starts.
  void ReportPassedOverCounts(const quarrix::PassedOverCounts& counts) override;
  quarrix::TextAttributes DefaultAttributes() override;

  // The window has closed before its worker came back: nobody reads its
  // messages any more, and a modal box from a hidden window would hold the
  // whole program. The other effects still take place, out of sight.
  void DropMessages() { dropMessages_ = true; }

 private:
  QWidget& window_;
  ResultPane& pane_;
  QStatusBar& statusBar_;
  PassedOverNote& passedOver_;
  FindFileAnimation& animation_;
  bool dropMessages_ = false;
  // The pane has refused a line in this run.
  bool paneFull_ = false;
  QPointer<QMessageBox> paneFullBox_;
  // The run's read errors: the box that shows them (while it is open), the
  // first one's text and how many came after it.
  QPointer<QMessageBox> readFailureBox_;
  QString firstReadFailure_;
  int laterReadFailures_ = 0;

  // Shows text in box, a box that waits for nobody: made and shown over the
  // window if it is not open, given the new text if it is.
  void ShowNotice(QPointer<QMessageBox>& box, const QString& text);
};
