// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TAboutBox: the About dialog, a fixed dialog without logic of its own. Its
// labels keep their placeholder texts and its picture stays empty for the
// whole run. OK (the default button) and Enter close it; it has no cancel
// button, so Esc does not.
//
// Fixed: its size cannot change, and it asks the window manager for neither
// a minimise nor a maximise button. A window manager that offers them all
// the same (openbox does, for every dialog) cannot maximise it, since its
// size is fixed; a minimise, which would take the modal box and the frame
// behind it out of sight together, is undone at once.
#include <QDialog>

class QFrame;
class QEvent;
class QKeyEvent;
class QLabel;
class QPushButton;
class QShowEvent;

class TAboutBox : public QDialog {
  Q_OBJECT

 public:
  explicit TAboutBox(QWidget* parent = nullptr);

  QFrame* Panel1 = nullptr;
  QLabel* ProgramIcon = nullptr;
  QLabel* ProductName = nullptr;
  QLabel* Version = nullptr;
  QLabel* Copyright = nullptr;
  QLabel* Comments = nullptr;
  QPushButton* OKButton = nullptr;

 protected:
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void SetFontAndColour();
};

// The About box, created hidden at start-up; every About shows this one.
extern TAboutBox* AboutBox;
