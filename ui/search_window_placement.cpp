// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/search_window_placement.h"

#include <QAction>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

#include <algorithm>

#include "ui/search_window.h"

namespace {

// Ctrl+F4 closes the active document window. Qt's own key for its MDI
// windows' Close command depends on the platform: on X11 it is Ctrl+W only.
// The command keeps the platform's keys, after Ctrl+F4, which its menu
// shows.
void CloseWithCtrlF4(QMdiSubWindow& child) {
  const QList<QKeySequence> platformKeys = QKeySequence::keyBindings(QKeySequence::Close);
  for (QAction* command : child.systemMenu()->actions()) {
    if (platformKeys.isEmpty() || command->shortcuts() != platformKeys) continue;
    QList<QKeySequence> keys{QKeySequence(Qt::CTRL | Qt::Key_F4)};
    for (const QKeySequence& key : platformKeys)
      if (!keys.contains(key)) keys << key;
    command->setShortcuts(keys);
  }
}

}  // namespace

QMdiSubWindow* AddSearchWindow(QMdiArea& area, Tfrm_dax* window) {
  QMdiSubWindow* child = area.addSubWindow(window);
  child->setAttribute(Qt::WA_DeleteOnClose);
  CloseWithCtrlF4(*child);
  child->setMinimumSize(kSearchWindowSmallestSize);
  child->resize(kSearchWindowInitialSize);
  const QRect client = area.viewport()->rect();
  child->move(std::max(0, (client.width() - child->width()) / 2),
              std::max(0, (client.height() - child->height()) / 2));
  return child;
}
