// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/quarrix_application.h"

#include <exception>

#include "app/application_title.h"
#include "app/image_list.h"
#include "app/version_record.h"
#include "ui/error_display.h"

namespace {

// Qt reads options of its own from the command line (-style, -platform, ...);
// the program takes no arguments at all, so Qt is shown the program name only.
int& ProgramNameOnly(int& argc) {
  if (argc > 1) argc = 1;
  return argc;
}

}  // namespace

QuarrixApplication::QuarrixApplication(int& argc, char** argv)
    : QApplication(ProgramNameOnly(argc), argv) {
  setApplicationName(ApplicationTitleFor(applicationFilePath()));
  setApplicationVersion(QString::fromLatin1(FileVersion));
  setDesktopFileName(QStringLiteral("quarrix"));
  setWindowIcon(ProgramIcon());
}

bool QuarrixApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    QWidget* parent = activeModalWidget() ? activeModalWidget() : activeWindow();
    ShowErrorMessage(parent, QString::fromUtf8(error.what()));
    return false;
  }
}
