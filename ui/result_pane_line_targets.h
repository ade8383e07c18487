// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the user can reach from a pane line: the file or folder it names,
// where that lives, and the line within the file.
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

#include "ui/result_pane_line_origins.h"

struct ResultLineTargets {
  // The file's or folder's absolute path: what Open and a double-click
  // open.
  QString FullPath;
  // The folder that holds FullPath.
  QString ContainingFolder;
  // "path:line", which editors and terminals understand; empty for a line
  // that has no line number.
  QString PathAndLine;
  // The full path and, for frame lines, the line number.
  QString ToolTip;
};

// Nothing for a line that names nothing (a summary line). A relative path is
// taken from the current folder, as the search took it.
std::optional<ResultLineTargets> TargetsOf(const LineOrigins::Origin& origin);

// Hands a URL to the desktop (the user's default application for it).
// Held in a std::function so that tests see the URL and nothing launches.
using UrlOpener = std::function<void(const QUrl&)>;
void OpenWithDesktop(const QUrl& url);
