// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the user can reach from a pane line: the file or folder it names,
// where that lives, and the line within the file.
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <optional>

#include "ui/editor_at_line.h"
#include "ui/result_pane_line_origins.h"

struct ResultLineTargets {
  // The file's or folder's absolute path: what Open and a double-click
  // open.
  QString FullPath;
  // The folder that holds FullPath.
  QString ContainingFolder;
  // The line within the file that a frame line stands for; nothing for
  // other lines. Whatever shows or opens the line takes it from here.
  std::optional<std::uint64_t> Line;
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

// How a line's file is opened. Tests replace each part.
struct FileOpeners {
  UrlOpener Url = OpenWithDesktop;
  std::function<EditorChoices()> Editors = EditorChoicesOfThisSystem;
  ProgramStarter Start = StartDetached;
};

// Opens path at line in the user's editor when one takes a line; otherwise,
// and without a line, hands path to the desktop.
void OpenFile(const FileOpeners& openers, const QString& path,
              std::optional<std::uint64_t> line = std::nullopt);
