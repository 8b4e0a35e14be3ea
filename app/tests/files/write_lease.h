// Another program that holds a write lease on a file and lets it go 0.3 s after the kernel
// asks it to, as a Samba or NFS server does when a second program opens a file that its
// client holds (korvel_lease_holder).
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

class WriteLease {
public:
    explicit WriteLease(const std::filesystem::path& file);
    // Ends a holder still running, which lets the lease go, and waits for it.
    ~WriteLease();
    WriteLease(const WriteLease&) = delete;
    WriteLease& operator=(const WriteLease&) = delete;

    // The holder's next line, waiting up to 10 s for it: "leased" once it holds the lease,
    // "released" once it has let go after being asked, or what went wrong.
    std::string next_line();

    // Lets the lease go now, asked or not.
    void end();

private:
    pid_t holder_ = -1;
    int output_ = -1;
    std::string unread_;
};
