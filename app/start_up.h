#pragma once
// The program's start-up once the application object exists: the translators
// for the user's language, the main frame, then the hidden About box, then
// the message loop until the frame closes. Returns the program's exit code, 0.
int StartUp();
