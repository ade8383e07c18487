#pragma once
// TAboutBox: the About dialog, a fixed dialog without logic of its own. Its
// labels keep their placeholder texts and its picture stays empty for the
// whole run. OK (the default button) and Enter close it; it has no cancel
// button, so Esc does not.
#include <QDialog>

class QFrame;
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
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void SetFontAndColour();
};

// The About box, created hidden at start-up; every About shows this one.
extern TAboutBox* AboutBox;
