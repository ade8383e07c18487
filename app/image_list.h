// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// ImageList1: the frame's pictures of 16 x 16 pixels, by index. Only the
// pictures that the menu and the tool bar show are drawn; the other indices
// hold an empty picture.
#include <QIcon>

class ImageList {
 public:
  static constexpr int Count = 18;

  QIcon Picture(int index) const;
};

// The program's own icon, at every size it is drawn in.
QIcon ProgramIcon();
