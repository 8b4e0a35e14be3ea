// Hands the program to Qt: the platform application, the theme, the window and the event
// loop on the calling thread.
#pragma once

#include "app_data.h"

// Returns when the window has been closed, with the event loop's status. When the window
// system cannot be reached, writes "launch failed" and the reason to standard error and
// ends the process with a failure status, without a window.
int launch(int& argc, char** argv, KorvelAppData initial);
