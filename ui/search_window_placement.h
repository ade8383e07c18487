// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a new search window goes in the main frame, and its sizes.
#include <QSize>

class QMdiArea;
class QMdiSubWindow;
class Tfrm_dax;

// The outer size a search window opens at: the size its form is laid out
// for, with a result pane tall enough to read.
inline constexpr QSize kSearchWindowInitialSize{644, 421};
// No smaller than this: at this height the result pane has no room left.
inline constexpr QSize kSearchWindowSmallestSize{551, 177};

// Adds window to area as a child that is freed when it closes, at its outer
// size of 644 x 421 pixels (no smaller than 551 x 177), centred in the
// area's client area but never left of or above its top-left corner; Ctrl+F4
// closes it while it is the active one. The caller then shows and activates
// it.
QMdiSubWindow* AddSearchWindow(QMdiArea& area, Tfrm_dax* window);
