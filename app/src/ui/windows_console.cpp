#include "windows_console.h"

#include <windows.h>

#include <cstdio>

namespace {

// A classic console shows colour codes as raw text unless asked to process them.
bool enable_colour_codes(HANDLE console) {
    DWORD mode = 0;
    if (GetConsoleMode(console, &mode) == 0) {
        return true;  // not a console
    }
    return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
           SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

}  // namespace

bool attach_parent_console() {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out != nullptr && out != INVALID_HANDLE_VALUE) {
        return enable_colour_codes(out);
    }
    if (AttachConsole(ATTACH_PARENT_PROCESS) == 0) {
        return true;  // nowhere to write to
    }
    std::freopen("CONOUT$", "w", stdout);
    std::freopen("CONOUT$", "w", stderr);
    // The mode belongs to the console's screen buffer, whichever handle sets it.
    const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool colour = enable_colour_codes(console);
    CloseHandle(console);
    return colour;
}
