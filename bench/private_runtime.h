// A fresh TMPDIR and XDG_RUNTIME_DIR for one benchmark process, removed when it ends:
// the emulated boards and the log file of a run never meet a running demo's.
#pragma once

#include <filesystem>

class PrivateRuntime {
public:
    PrivateRuntime();
    ~PrivateRuntime();
    PrivateRuntime(const PrivateRuntime&) = delete;
    PrivateRuntime& operator=(const PrivateRuntime&) = delete;

private:
    std::filesystem::path root_;
};
