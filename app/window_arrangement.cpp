// SPDX-License-Identifier: GPL-3.0-or-later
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

// The windows that are not minimised, the one in front first; a maximised
// one is restored, so that it can be given its place.
QList<QMdiSubWindow*> RestoredWindows(const QMdiArea& area) {
  QList<QMdiSubWindow*> windows;
  // Stacking order lists the topmost window last. (clang 14 cannot take
  // libstdc++'s views::reverse over a QList, and no view is needed.)
  for (QMdiSubWindow* window : ShownWindows(area, QMdiArea::StackingOrder))
    if (!window->isMinimized()) windows.prepend(window);
  for (QMdiSubWindow* window : windows)
    if (window->isMaximized()) window->showNormal();
  return windows;
}

// A stretch of pixels along one axis.
struct Span {
  int Begin = 0;
  int Length = 0;

  // Part index of count equal parts, which meet exactly and fill the span.
  // Parts that would be shorter than smallest are smallest long instead,
  // spread evenly from one end of the span to the other, so they overlap.
  Span Part(int index, int count, int smallest) const {
    if (Length / count >= smallest) {
      const int begin = Length * index / count;
      return {Begin + begin, Length * (index + 1) / count - begin};
    }
    const int length = std::min(smallest, Length);
    return {Begin + (count > 1 ? (Length - length) * index / (count - 1) : 0), length};
  }
};

// The area left free above the minimised windows.
QRect RoomAboveIcons(const QMdiArea& area) {
  QRect room = area.viewport()->rect();
  for (QMdiSubWindow* window : ShownWindows(area, QMdiArea::CreationOrder))
    if (window->isMinimized())
      room.setBottom(std::min(room.bottom(), window->geometry().top() - 1));
  return room;
}

// One step of a cascade is the height of a title bar: the distance from a
// window's top edge to its contents.
int CascadeStep(const QMdiSubWindow& window) { return std::max(1, window.widget()->y()); }

}  // namespace

void Cascade(QMdiArea& area, QSize readableSize) {
  QList<QMdiSubWindow*> windows = RestoredWindows(area);
  if (windows.isEmpty()) return;
  // Stacking order, so that the window in front ends at the last step.
  std::ranges::reverse(windows);
  const QRect room = RoomAboveIcons(area);
  const int step = CascadeStep(*windows.front());
  const QSize target = readableSize.boundedTo(room.size());
  int offset = 0;
  for (QMdiSubWindow* window : windows) {
    if (offset > 0 &&
        (offset + target.width() > room.width() || offset + target.height() > room.height()))
      offset = 0;
    const QSize size = window->size()
                           .expandedTo(readableSize)
                           .boundedTo(room.size() - QSize(offset, offset))
                           .expandedTo(window->minimumSize());
    window->setGeometry(QRect(room.topLeft() + QPoint(offset, offset), size));
    offset += step;
  }
}

void PlaceAfter(QMdiArea& area, QMdiSubWindow& window, const QMdiSubWindow& last) {
  const QRect room = RoomAboveIcons(area);
  const int step = CascadeStep(last);
  const QRect next(last.pos() + QPoint(step, step), window.size());
  window.move(room.contains(next) ? next.topLeft() : room.topLeft());
}

void TileInBands(QMdiArea& area, Qt::Orientation bands) {
  const QList<QMdiSubWindow*> windows = RestoredWindows(area);
  if (windows.isEmpty()) return;
  const QRect room = RoomAboveIcons(area);
  QSize smallest;
  for (QMdiSubWindow* window : windows) smallest = smallest.expandedTo(window->minimumSize());

  // "across" runs from band to band, "along" within one band.
  const bool vertical = bands == Qt::Vertical;
  const Span across{vertical ? room.left() : room.top(), vertical ? room.width() : room.height()};
  const Span along{vertical ? room.top() : room.left(), vertical ? room.height() : room.width()};
  const int smallestAcross = vertical ? smallest.width() : smallest.height();
  const int smallestAlong = vertical ? smallest.height() : smallest.width();

  const int count = static_cast<int>(windows.size());
  int bandCount = count;
  if (smallestAcross > 0 && across.Length / count < smallestAcross)
    bandCount = std::max(1, across.Length / smallestAcross);
  // Each band holds as few windows as can be; the bands that hold one more
  // come last, so the window in front has the most room.
  const int fuller = count % bandCount;
  int next = 0;
  for (int band = 0; band < bandCount; ++band) {
    const Span bandSpan = across.Part(band, bandCount, 0);
    const int inBand = count / bandCount + (band >= bandCount - fuller ? 1 : 0);
    for (int i = 0; i < inBand; ++i) {
      const Span cell = along.Part(i, inBand, smallestAlong);
      const QRect geometry = vertical
                                 ? QRect(bandSpan.Begin, cell.Begin, bandSpan.Length, cell.Length)
                                 : QRect(cell.Begin, bandSpan.Begin, cell.Length, bandSpan.Length);
      windows[next++]->setGeometry(geometry);
    }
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
