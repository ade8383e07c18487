#pragma once
// The Window commands that QMdiArea has no call for: tiling in bands,
// minimising every window, and lining up the minimised ones.
#include <Qt>

class QMdiArea;

// Tiles the area's windows that are not minimised without overlap: with
// Qt::Horizontal in horizontal bands (each as wide as the area, stacked top
// to bottom), with Qt::Vertical in vertical bands (each as high as the area,
// side by side). The topmost window gets the first band. Room is left along
// the bottom for the row of minimised windows.
void TileInBands(QMdiArea& area, Qt::Orientation bands);

void MinimizeAll(QMdiArea& area);

// Lines up the minimised windows in rows along the bottom of the area, left
// to right in the order they were opened.
void ArrangeIcons(QMdiArea& area);
