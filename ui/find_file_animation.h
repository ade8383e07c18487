// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Animate1: the search animation, a magnifier that sweeps over a page beside
// an open folder. It loops over its frames while active and shows its first
// frame while still. It paints only the band below the controls that lie
// over it, so their texts stay readable.
#include <QBasicTimer>
#include <QWidget>

class FindFileAnimation : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kFrameCount = 23;
  // The check boxes take the top of the options panel; the picture stays below.
  static constexpr int kTopReserved = 34;
  // Where the controls over it end, when they take more than kTopReserved.
  void SetTopReserved(int top);
  int TopReserved() const { return topReserved_; }

  explicit FindFileAnimation(QWidget* parent = nullptr);

  void SetActive(bool active);
  bool IsActive() const { return timer_.isActive(); }
  int CurrentFrame() const { return frame_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  QBasicTimer timer_;
  int frame_ = 0;
  int topReserved_ = kTopReserved;
};
