// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application_title.h"

// Cuts the title out of a path: /opt/MyTool.v2.bin gives Mytool, and .bin gives an empty title.
QString ApplicationTitleFor(const QString& programFilePath) {
  QString title = programFilePath.mid(programFilePath.lastIndexOf(u'/') + 1);
  const qsizetype fullStop = title.indexOf(u'.');
  if (fullStop >= 0) title.truncate(fullStop);
  if (title.isEmpty()) return title;
  return title.left(1) + title.mid(1).toLower();
}
