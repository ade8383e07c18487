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
