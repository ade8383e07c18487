#include "app/window_arrangement.h"

#include <QList>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>
#include <ranges>

namespace {

QList<QMdiSubWindow*> ShownWindows(const QMdiArea& area, QMdiArea::WindowOrder order) {
  QList<QMdiSubWindow*> shown;
  for (QMdiSubWindow* window : area.subWindowList(order))
    if (!window->isHidden()) shown.append(window);
  return shown;
}

// The area left free above the minimised windows.
QRect RoomAboveIcons(const QMdiArea& area) {
  QRect room = area.viewport()->rect();
  for (QMdiSubWindow* window : ShownWindows(area, QMdiArea::CreationOrder))
    if (window->isMinimized()) room.setBottom(std::min(room.bottom(), window->geometry().top() - 1));
  return room;
}

}  // namespace

void TileInBands(QMdiArea& area, Qt::Orientation bands) {
  // Stacking order lists the topmost window last.
  const QList<QMdiSubWindow*> bottomToTop = ShownWindows(area, QMdiArea::StackingOrder);
  QList<QMdiSubWindow*> windows;
  for (QMdiSubWindow* window : bottomToTop)
    if (!window->isMinimized()) windows.prepend(window);
  if (windows.isEmpty()) return;

  for (QMdiSubWindow* window : windows)
    if (window->isMaximized()) window->showNormal();

  const QRect room = RoomAboveIcons(area);
  const int count = static_cast<int>(windows.size());
  const int extent = bands == Qt::Horizontal ? room.height() : room.width();
  for (int i = 0; i < count; ++i) {
    // Integer bounds of band i, so the bands meet exactly and fill the room.
    const int begin = extent * i / count;
    const int end = extent * (i + 1) / count;
    if (bands == Qt::Horizontal)
      windows[i]->setGeometry(room.left(), room.top() + begin, room.width(), end - begin);
    else
      windows[i]->setGeometry(room.left() + begin, room.top(), end - begin, room.height());
  }
}

void MinimizeAll(QMdiArea& area) {
  for (QMdiSubWindow* window : ShownWindows(area, QMdiArea::CreationOrder)) window->showMinimized();
}

void ArrangeIcons(QMdiArea& area) {
  const QRect room = area.viewport()->rect();
  QPoint next = room.bottomLeft();
  int rowHeight = 0;
  for (QMdiSubWindow* window : ShownWindows(area, QMdiArea::CreationOrder)) {
    if (!window->isMinimized()) continue;
    const QSize size = window->size();
    if (next.x() > room.left() && next.x() + size.width() > room.right() + 1) {
      next = QPoint(room.left(), next.y() - rowHeight);
      rowHeight = 0;
    }
    window->move(next.x(), next.y() - size.height() + 1);
    next.rx() += size.width();
    rowHeight = std::max(rowHeight, size.height());
  }
}
