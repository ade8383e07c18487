// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/search_window_port.h"

#include <QMessageBox>
#include <QStatusBar>

#include <cstring>

#include "engine/exception.h"
#include "ui/busy_cursor.h"
#include "ui/error_display.h"
#include "ui/find_file_animation.h"
#include "ui/passed_over_note.h"
#include "ui/result_pane.h"
#include "ui/result_pane_text.h"

SearchWindowPort::SearchWindowPort(QWidget& window, ResultPane& pane, QStatusBar& statusBar,
                                   PassedOverNote& passedOver, FindFileAnimation& animation)
    : window_(window),
      pane_(pane),
      statusBar_(statusBar),
      passedOver_(passedOver),
      animation_(animation) {}

void SearchWindowPort::AppendLine(std::string_view text, const quarrix::TextAttributes& attributes,
                                  quarrix::LineKind kind, const quarrix::LineOrigin& origin) {
  try {
    pane_.AppendLine(text, attributes, kind, origin);
  } catch (const quarrix::Exception&) {
    paneFull_ = true;
    throw;
  }
}

// The pane brings its end into view one line short of the empty line below
// the last one, so the newest line stands at the bottom of the view.
void SearchWindowPort::ScrollCaretIntoView() { pane_.RequestScrollToEnd(); }

void SearchWindowPort::ShowStatusText(std::string_view text) {
  statusBar_.showMessage(ShownText(text));
}

void SearchWindowPort::SetAnimationActive(bool active) {
  pane_.CatchUp();
  // The animation starts with each run: its read errors are counted anew.
  if (active) {
    paneFull_ = false;
    firstReadFailure_.clear();
    laterReadFailures_ = 0;
  }
  animation_.SetActive(active);
}

void SearchWindowPort::SetBusyCursor(bool busy) {
  pane_.CatchUp();
  SetApplicationBusyCursor(busy);
}

void SearchWindowPort::ShowError(std::string_view message) {
  if (dropMessages_) return;
  pane_.CatchUp();
  if (paneFull_) {
    ShowNotice(paneFullBox_, MessageWithFullStop(ShownText(message)));
    return;
  }
  ShowErrorMessage(&window_, ShownText(message));
}

void SearchWindowPort::ReportReadFailure(std::string_view path, int errorNumber) {
  if (dropMessages_) return;
  pane_.CatchUp();
  if (firstReadFailure_.isEmpty()) {
    firstReadFailure_ = MessageWithFullStop(
        QStringLiteral("Cannot read %1: %2")
            .arg(ShownText(path), QString::fromLocal8Bit(std::strerror(errorNumber))));
  } else {
    ++laterReadFailures_;
  }
  QString text = firstReadFailure_;
  if (laterReadFailures_ > 0) {
    text += QStringLiteral("\n\n%1 more file(s) could not be read.").arg(laterReadFailures_);
  }
  ShowNotice(readFailureBox_, text);
}

void SearchWindowPort::ShowNotice(QPointer<QMessageBox>& box, const QString& text) {
  if (box) {
    box->setText(text);
    return;
  }
  // The window's own: it tells of that window's run, and goes when the
  // window does.
  box = NewErrorBox(&window_, text);
  box->setWindowModality(Qt::NonModal);
  box->setAttribute(Qt::WA_DeleteOnClose);
  // The user may be typing in another window: the box comes up beside
  // what they do, not in its way. It announces itself to assistive tools
  // as an alert all the same.
  box->setAttribute(Qt::WA_ShowWithoutActivating);
  box->show();
  // A box that is not run modally is not placed by anyone: over its own
  // search window, so that notices of several windows stand apart.
  box->move(window_.mapToGlobal(window_.rect().center()) - box->rect().center());
}

void SearchWindowPort::ReportPassedOverCounts(const quarrix::PassedOverCounts& counts) {
  // After the count line, which the user should see first.
  pane_.CatchUp();
  passedOver_.Show(counts);
}

quarrix::TextAttributes SearchWindowPort::DefaultAttributes() { return pane_.DefaultAttributes(); }
