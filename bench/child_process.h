// A function run in a child process of its own, with a SOCK_SEQPACKET connection to it;
// the child runs on the CPUs its parent was placed on. Forked, not executed: start
// children before the parent starts any thread.
#pragma once

#include <functional>

#include <sys/types.h>

class ChildProcess {
public:
    // `body` gets the child's end of the connection; the child ends when it returns.
    explicit ChildProcess(const std::function<void(int connection)>& body);
    // Closes the parent's end, which ends a body that waits for it, and waits for the child.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    int connection() const { return connection_; }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int connection_ = -1;
};

// The child's resident memory now and at its highest, in KiB, from /proc.
long resident_kib(pid_t pid);
long peak_resident_kib(pid_t pid);
