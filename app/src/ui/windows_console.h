// A windowed program on Windows has no console of its own: its diagnostics go to the
// console it was started from, if any. Windows only.
#pragma once

// When standard output leads nowhere, attaches the process to its parent's console, if
// there is one, and points standard output and standard error at it. Where standard
// output is then a console, switches on its processing of terminal colour codes.
// Returns false when standard output is a console that cannot show them; a file, a pipe
// or no output at all takes them as they are.
bool attach_parent_console();
