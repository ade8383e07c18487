// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/search_window_port.h"

#include <QMessageBox>
#include <QStatusBar>

#include <cstring>

#include "ui/busy_cursor.h"
#include "ui/error_display.h"
#include "ui/find_file_animation.h"
#include "ui/result_pane.h"
#include "ui/result_pane_text.h"

SearchWindowPort::SearchWindowPort(QWidget& window, ResultPane& pane, QStatusBar& statusBar,
                                   FindFileAnimation& animation)
    : window_(window), pane_(pane), statusBar_(statusBar), animation_(animation) {}

void SearchWindowPort::AppendLine(std::string_view text, const quarrix::TextAttributes& attributes,
                                  quarrix::LineKind kind, const quarrix::LineOrigin& origin) {
  pane_.AppendLine(text, attributes, kind, origin);
}

// The pane keeps no empty line below the last one, so this alone leaves the
// newest line at the bottom of the view.
void SearchWindowPort::ScrollCaretIntoView() { pane_.RequestScrollToEnd(); }

void SearchWindowPort::ShowStatusText(std::string_view text) {
  statusBar_.showMessage(ShownText(text));
}

void SearchWindowPort::SetAnimationActive(bool active) {
  pane_.CatchUp();
  // The animation starts with each run: its read errors are counted anew.
  if (active) {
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
  if (!readFailureBox_) {
    readFailureBox_ = NewErrorBox(window_.window(), text);
    readFailureBox_->setWindowModality(Qt::NonModal);
    readFailureBox_->setAttribute(Qt::WA_DeleteOnClose);
    readFailureBox_->show();
    // A box that is not run modally is not placed by anyone: over the
    // window, as the modal ones stand.
    const QWidget& over = *window_.window();
    readFailureBox_->move(over.mapToGlobal(over.rect().center()) -
                          readFailureBox_->rect().center());
  } else {
    readFailureBox_->setText(text);
  }
}

quarrix::TextAttributes SearchWindowPort::DefaultAttributes() { return pane_.DefaultAttributes(); }
