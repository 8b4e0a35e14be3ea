// KorvelApp: configures and updates a Korvel clock and trigger board in one window.
#include "board_access.h"
#include "ui/diagnostics.h"
#include "ui/launch.h"
#include "update_workers.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    install_console_diagnostics();
    // The start board is always the first; it is read before the window exists.
    KorvelAppData initial = read_device_state(0);
    const int status = launch(argc, argv, std::move(initial));
    // A worker still in the middle of an update must not meet the library's process-wide
    // objects being torn down: end without running their destructors.
    if (update_worker_running()) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
