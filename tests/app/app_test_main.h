// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs a Qt Test class under the program's own application object, so the
// tests see the title, icon and error display that the program has.
#include <QTest>

#include "app/quarrix_application.h"

#define QUARRIX_APP_TEST_MAIN(TestClass)                   \
  int main(int argc, char** argv) {                        \
    int programNameOnly = 1;                               \
    QuarrixApplication application(programNameOnly, argv); \
    TestClass test;                                        \
    return QTest::qExec(&test, argc, argv);                \
  }
