// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/result_pane_line_targets.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>

std::optional<ResultLineTargets> TargetsOf(const LineOrigins::Origin& origin) {
  if (!origin.Path) return std::nullopt;
  // Names are bytes; the desktop takes them in the file system's encoding.
  const QString path = QFile::decodeName(QByteArray::fromStdString(*origin.Path));
  ResultLineTargets targets;
  targets.FullPath = QDir::cleanPath(QDir::current().absoluteFilePath(path));
  targets.ContainingFolder = QFileInfo(targets.FullPath).absolutePath();
  targets.ToolTip = targets.FullPath;
  if (quarrix::IsFrameLine(origin.Kind)) {
    // An editor counts the file's lines, not the frames' (which count a
    // very long line as several).
    targets.Line = origin.FileLineNumber;
    const QString number = QString::number(*targets.Line);
    targets.PathAndLine = targets.FullPath + u':' + number;
    targets.ToolTip += u'\n' + QCoreApplication::translate("ResultPane", "Line %1").arg(number);
  }
  return targets;
}

void OpenWithDesktop(const QUrl& url) { QDesktopServices::openUrl(url); }

void OpenFile(const FileOpeners& openers, const QString& path, std::optional<std::uint64_t> line) {
  if (line) {
    const std::optional<ProgramCall> call = OpenAtLineCall(openers.Editors(), path, *line);
    if (call && openers.Start(*call)) return;
  }
  openers.Url(QUrl::fromLocalFile(path));
}
