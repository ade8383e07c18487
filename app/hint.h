// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A hint is written as its short part, "|", then its long part; a hint
// without "|" is its own short and long part. The short part is the tooltip,
// the long part what the status bar shows while the pointer rests on the
// command or its menu item is highlighted.
#include <QString>

class QAction;

struct HintParts {
  QString Short;
  QString Long;
};

HintParts SplitHint(const QString& hint);
void ApplyHint(QAction& action, const QString& hint);
