// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QComboBox>
// How assistive tools see what Qt's own accessibility leaves out or names
// after something else:
// - a popup menu that belongs to no menu bar (a context menu) is a child of
//   the application while it shows, as it says it is, so a screen reader
//   finds it in the tree and not only by where the focus goes;
// - a NamedDropDownList is called by its accessible name, with its current
//   item as its value, where Qt would call it by its item.

// The application's part, installed before the application object exists,
// so that the first look at the application already goes through it.
void ShowPopupMenusToAssistiveTools();
// The drop-down lists' part. Qt's own factory for its widgets comes with the
// application object and is asked before those installed earlier, so this
// one is installed after it, by the first control that needs it.
void NameDropDownListsForAssistiveTools();

// A drop-down list that assistive tools call by its accessible name.
class NamedDropDownList : public QComboBox {
 public:
  using QComboBox::QComboBox;
};
