// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/image_list.h"

#include <QString>

namespace {

// Maps picture indices to resource files and builds icons from them. An index without a picture
// gives an empty name, which Picture turns into a null icon without looking for a file.
// ProgramIcon instead gathers six sizes, 16 to 128 pixels, in one icon.
QString PictureFile(int index) {
  switch (index) {
    case 0: return QStringLiteral(":/pictures/cut.png");
    case 1: return QStringLiteral(":/pictures/copy.png");
    case 2: return QStringLiteral(":/pictures/paste.png");
    case 6: return QStringLiteral(":/pictures/new.png");
    case 15: return QStringLiteral(":/pictures/tile_horizontal.png");
    case 16: return QStringLiteral(":/pictures/tile_vertical.png");
    case 17: return QStringLiteral(":/pictures/cascade.png");
    default: return {};
  }
}

}  // namespace

QIcon ImageList::Picture(int index) const {
  const QString file = PictureFile(index);
  return file.isEmpty() ? QIcon() : QIcon(file);
}

QIcon ProgramIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128})
    icon.addFile(QStringLiteral(":/pictures/quarrix-%1.png").arg(size), QSize(size, size));
  return icon;
}
