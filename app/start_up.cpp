// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/start_up.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <cstdio>
#include <cstdlib>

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

// A worker that a hung file system holds can neither be waited for nor have
// its window destroyed under it, so the process ends without either, and
// says why.
[[noreturn]] void EndWithoutWaitingForTheFileSystem() {
  std::fputs("quarrix: a search is still waiting for the file system; ending anyway\n", stderr);
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(0);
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
  if (mainForm.SearchStillWaiting()) EndWithoutWaitingForTheFileSystem();

  AboutBox = nullptr;
  MainForm = nullptr;
  return 0;
}
