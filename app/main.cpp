// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/quarrix_application.h"
#include "app/start_up.h"

int main(int argc, char** argv) {
  QuarrixApplication application(argc, argv);
  return StartUp();
}
