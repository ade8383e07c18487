#include "ui/search_window_placement.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>

#include "ui/search_window.h"

QMdiSubWindow* AddSearchWindow(QMdiArea& area, Tfrm_dax* window) {
  QMdiSubWindow* child = area.addSubWindow(window);
  child->setAttribute(Qt::WA_DeleteOnClose);
  child->setMinimumSize(kSearchWindowSmallestSize);
  child->resize(kSearchWindowInitialSize);
  const QRect client = area.viewport()->rect();
  child->move(std::max(0, (client.width() - child->width()) / 2),
              std::max(0, (client.height() - child->height()) / 2));
  return child;
}
