// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tool_bar_metrics.h"

#include <QAction>
#include <QToolBar>

// The frame width and the item margin together place the first button: 1 + (5 - 1) = 5 pixels in.
// A metric without a case here keeps the base style's answer.
int ToolBarMetricsStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                     const QWidget* widget) const {
  switch (metric) {
    case PM_ToolBarFrameWidth: return 1;
    case PM_ToolBarItemMargin: return kFirstToolButtonLeft - 1;
    case PM_ToolBarItemSpacing: return 0;
    case PM_ToolBarSeparatorExtent: return kToolSeparatorWidth;
    case PM_ToolBarIconSize: return 16;
    default: return QProxyStyle::pixelMetric(metric, option, widget);
  }
}

void ApplyToolBarMetrics(QToolBar& bar) {
  auto* style = new ToolBarMetricsStyle;
  // QWidget::setStyle takes no ownership, so the bar becomes the parent that deletes the style.
  style->setParent(&bar);
  bar.setStyle(style);
  bar.setFixedHeight(kToolBarHeight);
  for (QAction* action : bar.actions()) {
    QWidget* item = bar.widgetForAction(action);
    // An action the bar shows no widget for has nothing to size.
    if (!item) continue;
    if (action->isSeparator())
      item->setFixedWidth(kToolSeparatorWidth);
    else
      item->setFixedSize(kToolButtonSize);
  }
}
