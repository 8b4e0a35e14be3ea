/*
 * Runs a function in a forked child joined to the parent by a SEQPACKET socket pair, and reads a
 * process's memory figures from /proc. The parent keeps one end; the destructor closes it and
 * reaps the child.
 */
#include "child_process.h"

#include <fstream>
#include <stdexcept>
#include <string>

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

ChildProcess::ChildProcess(const std::function<void(int connection)>& body) {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0)
        throw std::runtime_error("socketpair failed");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    // In the child, a throwing body gives exit status 1. _exit skips the destructors and exit
    // handlers copied from the parent.
    if (pid_ == 0) {
        ::close(pair[0]);
        int code = 0;
        try {
            body(pair[1]);
        } catch (...) {
            code = 1;
        }
        ::_exit(code);
    }
    ::close(pair[1]);
    connection_ = pair[0];
}

ChildProcess::~ChildProcess() {
    ::close(connection_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
}

namespace {

// For "VmRSS:    1234 kB" this returns 1234: stol skips the spaces and stops at " kB". It returns
// -1 when no line matches or the file cannot be read.
long status_field_kib(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(field + ":")) return std::stol(line.substr(field.size() + 1));
    return -1;
}

}  // namespace

long resident_kib(pid_t pid) { return status_field_kib(pid, "VmRSS"); }
long peak_resident_kib(pid_t pid) { return status_field_kib(pid, "VmHWM"); }
