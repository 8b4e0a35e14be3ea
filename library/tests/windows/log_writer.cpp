// Another process on the shared log, for the tests: it fails once with the named call
// and, given two event names, signals the first once that failure is logged and fails
// the same way again once the second is set.
//   korvel_log_writer version|open [<logged-event> <again-event>]
#include <korvel.h>

#include <cstring>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace {

bool fail(const char* call) {
    if (std::strcmp(call, "version") == 0) {
        return kr_get_library_version(nullptr) == KR_RC_NULL_PARAMETER;
    }
    return std::strcmp(call, "open") == 0 && kr_device_open(0, nullptr) == KR_RC_NULL_PARAMETER;
}

// Bounded, so that a test that went wrong never leaves this process behind.
constexpr DWORD wait_ms = 30000;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) {
        return 2;
    }
    if (!fail(argv[1])) {
        return 1;
    }
    if (argc == 2) {
        return 0;
    }
    const HANDLE logged = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[2]);
    const HANDLE again = OpenEventA(SYNCHRONIZE, FALSE, argv[3]);
    if (logged == nullptr || again == nullptr || !SetEvent(logged) ||
        WaitForSingleObject(again, wait_ms) != WAIT_OBJECT_0) {
        return 3;
    }
    return fail(argv[1]) ? 0 : 1;
}
