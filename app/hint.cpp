// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/hint.h"

#include <QAction>

// Splits at the first bar, so "Cut|Cuts a|b" gives "Cut" and "Cuts a|b", and sets both tips from
// that.
HintParts SplitHint(const QString& hint) {
  const qsizetype bar = hint.indexOf(u'|');
  if (bar < 0) return {hint, hint};
  return {hint.left(bar), hint.mid(bar + 1)};
}

void ApplyHint(QAction& action, const QString& hint) {
  const HintParts parts = SplitHint(hint);
  action.setToolTip(parts.Short);
  action.setStatusTip(parts.Long);
}
