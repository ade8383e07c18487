// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/busy_cursor.h"

#include <QCursor>
#include <QGuiApplication>

// Asks Qt whether an override cursor is set instead of keeping a flag; repeated busy calls need
// one restore.
void SetApplicationBusyCursor(bool busy) {
  const bool shown = QGuiApplication::overrideCursor() != nullptr;
  if (busy && !shown) {
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  } else if (!busy && shown) {
    QGuiApplication::restoreOverrideCursor();
  }
}
