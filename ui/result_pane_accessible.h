// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The result pane as assistive tools read it: its text, caret and selection,
// and where each character stands on screen. The view places every line by
// itself rather than in one page layout, so the character boxes are taken
// from each line's own place in the view; a magnifier or a screen reader then
// follows the line being read.
//
// Everything is worked out from the paragraph holding an offset, never from
// the whole text: the pane may hold a million lines, and a screen reader asks
// for the current line at every caret move.
class QAccessibleInterface;
class QObject;
class QString;

// The factory that gives a ResultPane this interface; installed by the first
// pane.
QAccessibleInterface* ResultPaneAccessibleFactory(const QString& className, QObject* object);
