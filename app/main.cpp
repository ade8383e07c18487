// SPDX-License-Identifier: GPL-3.0-or-later
#include <memory>

#include "app/display_watch.h"
#include "app/quarrix_application.h"
#include "app/start_up.h"
#include "ui/accessible_controls.h"

// Creates the application object under a watch for a missing display, then runs StartUp for the
// exit code.
int main(int argc, char** argv) {
  ShowPopupMenusToAssistiveTools();
  // Declared outside the block because StartUp needs it after the watch has ended.
  std::unique_ptr<QuarrixApplication> application;
  {
    const DisplayWatch watch;
    application = std::make_unique<QuarrixApplication>(argc, argv);
  }
  return StartUp();
}
