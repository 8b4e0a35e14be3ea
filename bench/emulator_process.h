// korvel-emulator with one board, in a process of its own as a user runs it, serving in
// the class folder of this process's runtime folder.
#pragma once

#include "child_process.h"

#include <filesystem>

class EmulatorProcess {
public:
    EmulatorProcess();

    const std::filesystem::path& socket_path() const { return socket_path_; }
    pid_t pid() const { return process_.pid(); }

private:
    ChildProcess process_;
    std::filesystem::path socket_path_;
};
