#include "ui/search_window_placement.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>

#include "ui/search_window.h"

namespace {

constexpr QSize kInitialOuterSize{644, 421};
constexpr QSize kSmallestOuterSize{551, 177};

}  // namespace

QMdiSubWindow* AddSearchWindow(QMdiArea& area, Tfrm_dax* window) {
  QMdiSubWindow* child = area.addSubWindow(window);
  child->setAttribute(Qt::WA_DeleteOnClose);
  child->setMinimumSize(kSmallestOuterSize);
  child->resize(kInitialOuterSize);
  const QRect client = area.viewport()->rect();
  child->move(std::max(0, (client.width() - child->width()) / 2),
              std::max(0, (client.height() - child->height()) / 2));
  return child;
}
