#include "app/start_up.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include "app/about_box.h"
#include "app/main_form.h"
#include "app/translations.h"

namespace {

// X window managers place a window but leave its size to the program; this
// is the size a new frame gets, with room for a few search windows.
void GiveFrameItsFirstSize(TMainForm& frame) {
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    frame.resize(screen->availableGeometry().size() * 3 / 4);
}

}  // namespace

int StartUp() {
  InstallTranslators(QLocale());
  TMainForm mainForm;
  MainForm = &mainForm;
  TAboutBox aboutBox(&mainForm);
  AboutBox = &aboutBox;

  GiveFrameItsFirstSize(mainForm);
  mainForm.show();
  QApplication::exec();

  AboutBox = nullptr;
  MainForm = nullptr;
  return 0;
}
