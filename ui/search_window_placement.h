#pragma once
// Where a new search window goes in the main frame.
class QMdiArea;
class QMdiSubWindow;
class Tfrm_dax;

// Adds window to area as a child that is freed when it closes, at its outer
// size of 644 x 421 pixels (no smaller than 551 x 177), centred in the
// area's client area but never left of or above its top-left corner. The
// caller then shows and activates it.
QMdiSubWindow* AddSearchWindow(QMdiArea& area, Tfrm_dax* window);
