// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/search_window_port.h"

#include <QStatusBar>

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

quarrix::TextAttributes SearchWindowPort::DefaultAttributes() { return pane_.DefaultAttributes(); }
