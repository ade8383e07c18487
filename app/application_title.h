// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application's title, as the desktop's convention for unnamed programs
// derives it from the program file: the file name without its folder, cut
// before its first full stop, every letter after the first in lower case.
#include <QString>

QString ApplicationTitleFor(const QString& programFilePath);
