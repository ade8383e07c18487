// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The frame's tool bar keeps a fixed pixel layout: its first button 5 pixels
// in, buttons of 23 x 22 pixels side by side, separators 8 pixels wide, the
// bar 30 pixels high. The desktop's style would space them by its own taste.
#include <QProxyStyle>
#include <QSize>

class QToolBar;

inline constexpr int kToolBarHeight = 30;
inline constexpr int kFirstToolButtonLeft = 5;
inline constexpr QSize kToolButtonSize{23, 22};
inline constexpr int kToolSeparatorWidth = 8;

class ToolBarMetricsStyle : public QProxyStyle {
  Q_OBJECT

 public:
  using QProxyStyle::QProxyStyle;

  int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr) const override;
};

// Gives bar and the buttons and separators it holds the fixed layout.
void ApplyToolBarMetrics(QToolBar& bar);
