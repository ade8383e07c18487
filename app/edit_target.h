// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What Cut, Copy and Paste work on: the focused text box, or the result pane
// of the active search window while it has the focus. Any other control (a
// picker, a check box, a button) or no focus at all gives no target, and the
// three commands are then disabled.
class QLineEdit;
class QMdiSubWindow;
class QWidget;
class ResultPane;

class EditTarget {
 public:
  static EditTarget Of(QWidget* focus, QMdiSubWindow* activeSearchWindow);

  bool Exists() const { return textBox_ || pane_; }
  bool HasSelection() const;

  // The result pane is read-only: Cut puts its selection on the clipboard
  // as Copy does and takes nothing out; Paste leaves it as it is.
  void Cut() const;
  void Copy() const;
  void Paste() const;

 private:
  QLineEdit* textBox_ = nullptr;
  ResultPane* pane_ = nullptr;
};

// Whether Paste has something to insert.
bool ClipboardHoldsText();

// A text box gives up its selection when the menu bar takes the focus (Alt,
// F10), which would leave Cut and Copy in the menu nothing to act on. Once
// given this, the text box keeps its selection then, as it does for a menu
// that pops up, and shows it again when the focus comes back.
void KeepSelectionForTheMenuBar(QLineEdit& textBox);
