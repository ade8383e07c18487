// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/folder_picker.h"

#include <QCoreApplication>
#include <QFileDialog>

#include "engine/path_parts.h"

// Asks for a folder and puts it in front of an existing name mask. Callers must check for a
// cancelled dialog first, since FileSpecInFolder turns an empty folder into "/" plus the mask.
QString ChooseFolderWithDialog(QWidget* parent) {
  return QFileDialog::getExistingDirectory(
      parent, QCoreApplication::translate("FolderPicker", "Select Directory"), QString(),
      QFileDialog::ShowDirsOnly);
}

QString FileSpecInFolder(const QString& folder, const QString& oldSpec) {
  const QByteArray spec = oldSpec.toUtf8();
  const std::string mask = quarrix::NamePart(std::string_view(spec.constData(), spec.size()));
  QString composed = folder;
  if (!composed.endsWith(QChar(quarrix::kPathSeparator)))
    composed += QChar(quarrix::kPathSeparator);
  return composed + QString::fromUtf8(mask.data(), static_cast<qsizetype>(mask.size()));
}
