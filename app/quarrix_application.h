// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application object. It takes its title from the program file's name,
// carries the program's version and icon, and shows an error that escapes an
// event handler in the application's error display, after which the program
// goes on.
#include <QApplication>

class QuarrixApplication : public QApplication {
  Q_OBJECT

 public:
  // Reads nothing of the command line but the program's own name.
  QuarrixApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;
};
