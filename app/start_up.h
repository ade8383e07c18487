// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's start-up once the application object exists: the translators
// for the user's language, the main frame, then the hidden About box, then
// the message loop until the frame closes. Returns the program's exit code, 0.
// When a closed search window still waits then for a worker that a hung file
// system holds, it ends the process at once instead, with exit code 0 and a
// line on stderr.
int StartUp();
