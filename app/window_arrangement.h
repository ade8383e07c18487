// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Window commands that QMdiArea has no fitting call for: cascading,
// tiling in bands, minimising every window, and lining up the minimised ones.
// Cascade and the two tilings leave minimised windows where they are and
// keep clear of the row of them along the bottom.
#include <QSize>
#include <Qt>

class QMdiArea;
class QMdiSubWindow;

// Cascades the windows that are not minimised from the top-left corner, each
// one title bar lower and further right than the one behind it; the window
// in front stays in front, at the last step. Each keeps its own size where
// it fits, grows to at least readableSize where the room allows, and never
// reaches past the area; when the steps would leave less than readableSize,
// the next window starts again at the corner.
void Cascade(QMdiArea& area, QSize readableSize);

// Where a new window goes once others are open: one cascade step (a title
// bar) lower and further right than last, the window opened last, so that
// no window hides the one before it. Where that would reach past the room
// above the minimised windows, the new window starts again at the area's
// top-left corner.
void PlaceAfter(QMdiArea& area, QMdiSubWindow& window, const QMdiSubWindow& last);

// Tiles the windows that are not minimised without overlap: with
// Qt::Horizontal in horizontal bands (each as wide as the area, stacked top
// to bottom), with Qt::Vertical in vertical bands (each as high as the area,
// side by side). The window in front gets the first band. Where the bands
// would be narrower than the windows' smallest size, there are as many bands
// as fit, each split between as few windows as can be; the window in front
// comes first, and the bands that hold one window more come last. Only
// where even that leaves a window less than its smallest size do windows
// overlap, each at its smallest size, spread evenly over its band.
void TileInBands(QMdiArea& area, Qt::Orientation bands);

void MinimizeAll(QMdiArea& area);

// Lines up the minimised windows in rows along the bottom of the area, left
// to right in the order they were opened.
void ArrangeIcons(QMdiArea& area);
