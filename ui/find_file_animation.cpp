// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/find_file_animation.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Draws a looping search picture in the free band of a widget. A timer advances a frame counter
// and asks for a repaint; painting fits a fixed-size picture into the band, then draws folder,
// page and magnifier in that order. Only the magnifier depends on the frame, so the counter is all
// the animation state there is. At 80 ms a frame, the 23 frames take 1.84 seconds a loop.
constexpr int kFrameIntervalMs = 80;

// The picture's own coordinates: 120 x 64, scaled down when the band is smaller.
constexpr double kPictureWidth = 120;
constexpr double kPictureHeight = 64;

// Painted back to front: the front flap comes last and hides the sheet's lower part, from y = 30
// down.
void PaintFolder(QPainter& p) {
  const QColor outline(128, 96, 16);
  p.setPen(QPen(outline, 1));
  p.setBrush(QColor(222, 180, 72));
  QPainterPath back;
  back.moveTo(4, 18);
  back.lineTo(4, 54);
  back.lineTo(44, 54);
  back.lineTo(44, 22);
  back.lineTo(22, 22);
  back.lineTo(18, 18);
  back.closeSubpath();
  p.drawPath(back);
  // A sheet sticking out of the folder.
  p.setBrush(Qt::white);
  p.setPen(QPen(QColor(120, 120, 120), 1));
  p.drawRect(QRectF(10, 14, 26, 30));
  p.setBrush(QColor(240, 200, 96));
  p.setPen(QPen(outline, 1));
  QPainterPath front;
  front.moveTo(4, 54);
  front.lineTo(10, 30);
  front.lineTo(50, 30);
  front.lineTo(44, 54);
  front.closeSubpath();
  p.drawPath(front);
}

void PaintPage(QPainter& p) {
  p.setPen(QPen(QColor(96, 96, 96), 1));
  p.setBrush(Qt::white);
  QPainterPath page;
  page.moveTo(66, 6);
  page.lineTo(104, 6);
  page.lineTo(114, 16);
  page.lineTo(114, 60);
  page.lineTo(66, 60);
  page.closeSubpath();
  p.drawPath(page);
  p.drawLine(QPointF(104, 6), QPointF(104, 16));
  p.drawLine(QPointF(104, 16), QPointF(114, 16));
  p.setPen(QPen(QColor(150, 150, 170), 2));
  for (int row = 0; row < 8; ++row) {
    const double y = 22 + row * 5;
    // Rows 2 and 5 end short, like the last lines of paragraphs.
    const double right = (row % 3 == 2) ? 96 : 108;
    p.drawLine(QPointF(72, y), QPointF(right, y));
  }
}

void PaintMagnifier(QPainter& p, int frame) {
  // One sweep round the page per loop of the frames.
  const double angle = 2 * std::numbers::pi * frame / FindFileAnimation::kFrameCount;
  // Frame 0 puts the centre at (104, 34). Frame 23 would land there again, so wrapping to 0 shows
  // no jump.
  const QPointF centre(90 + 14 * std::cos(angle), 34 + 12 * std::sin(angle));
  const double radius = 10;
  const QPointF handleStart = centre + QPointF(radius * 0.7, radius * 0.7);
  p.setPen(QPen(QColor(70, 50, 30), 4, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(handleStart, handleStart + QPointF(9, 9));
  p.setPen(QPen(QColor(60, 60, 60), 2));
  p.setBrush(QColor(170, 210, 240, 150));
  p.drawEllipse(centre, radius, radius);
  p.setPen(QPen(QColor(255, 255, 255, 200), 1.5));
  // drawArc counts in sixteenths of a degree, counterclockwise from three o'clock: a glint at the
  // upper left.
  p.drawArc(QRectF(centre.x() - 6, centre.y() - 6, 12, 12), 100 * 16, 60 * 16);
}

}  // namespace

FindFileAnimation::FindFileAnimation(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
}

void FindFileAnimation::SetActive(bool active) {
  // Without this, a repeated call would restart the running timer and delay the next frame.
  if (active == IsActive()) return;
  if (active) {
    timer_.start(kFrameIntervalMs, this);
  } else {
    timer_.stop();
    frame_ = 0;
  }
  update();
}

void FindFileAnimation::timerEvent(QTimerEvent* event) {
  if (event->timerId() != timer_.timerId()) {
    QWidget::timerEvent(event);
    return;
  }
  frame_ = (frame_ + 1) % kFrameCount;
  update();
}

void FindFileAnimation::SetTopReserved(int top) {
  if (top == topReserved_) return;
  topReserved_ = top;
  update();
}

void FindFileAnimation::paintEvent(QPaintEvent*) {
  const QRectF band(0, topReserved_, width(), height() - topReserved_);
  // The picture keeps 4 pixels free on each side; a band this small would make the scale zero or
  // negative.
  if (band.height() <= 8 || band.width() <= 8) return;
  // Never enlarged. A wide band 40 high gives (40 - 8) / 64 = 0.5.
  const double scale =
      std::min({1.0, (band.width() - 8) / kPictureWidth, (band.height() - 8) / kPictureHeight});
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setClipRect(band);
  // Moved before scaling, so the offset counts in widget pixels.
  p.translate(band.center().x() - kPictureWidth * scale / 2,
              band.center().y() - kPictureHeight * scale / 2);
  p.scale(scale, scale);
  PaintFolder(p);
  PaintPage(p);
  PaintMagnifier(p, frame_);
}
