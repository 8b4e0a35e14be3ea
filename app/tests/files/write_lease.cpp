/*
 * Starts korvel_lease_holder on the given file with a 300 ms delay. The child's standard output
 * goes into a pipe, and next_line reads that pipe one line at a time. end kills and reaps the
 * child, and the destructor does the same before closing the pipe.
 */
#include "write_lease.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <system_error>

extern char** environ;

namespace {

[[noreturn]] void fail(int error, const char* what) {
    throw std::system_error(error, std::generic_category(), what);
}

}  // namespace

WriteLease::WriteLease(const std::filesystem::path& file) {
    std::array<int, 2> pipe_ends{};
    // O_CLOEXEC keeps both raw pipe ends out of the child; only the write end duplicated onto its
    // stdout survives. Together with the parent closing its own write end, this lets read see
    // end-of-file once the holder exits.
    if (::pipe2(pipe_ends.data(), O_CLOEXEC) != 0) fail(errno, "pipe2");
    output_ = pipe_ends[0];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    std::string program = KORVEL_LEASE_HOLDER, path = file.string(), delay_ms = "300";
    char* arguments[] = {program.data(), path.data(), delay_ms.data(), nullptr};
    // posix_spawn returns its error number rather than setting errno, which is why that number is
    // passed to fail.
    const int error = ::posix_spawn(&holder_, program.c_str(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_ends[1]);
    if (error != 0) {
        ::close(output_);
        fail(error, "posix_spawn " KORVEL_LEASE_HOLDER);
    }
}

WriteLease::~WriteLease() {
    end();
    ::close(output_);
}

void WriteLease::end() {
    // holder_ becomes -1 once reaped, so end followed by the destructor kills and waits only once.
    if (holder_ > 0) {
        ::kill(holder_, SIGKILL);
        ::waitpid(holder_, nullptr, 0);
        holder_ = -1;
    }
}

std::string WriteLease::next_line() {
    using std::chrono::steady_clock;
    const auto deadline = steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        // Buffered lines are returned first, because one read may bring several lines or part of
        // one.
        if (const auto end = unread_.find('\n'); end != std::string::npos) {
            std::string line = unread_.substr(0, end);
            unread_.erase(0, end + 1);
            return line;
        }
        // The deadline covers the whole call, so several partial reads cannot stretch the wait
        // past 10 s.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steady_clock::now());
        pollfd ready{.fd = output_, .events = POLLIN, .revents = 0};
        if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
            return "the lease holder said nothing within 10 s";
        }
        std::array<char, 256> bytes{};
        const ssize_t n = ::read(output_, bytes.data(), bytes.size());
        // Zero means the write end is closed, as when the holder has exited.
        if (n <= 0) {
            return "the lease holder ended without a word";
        }
        unread_.append(bytes.data(), static_cast<std::size_t>(n));
    }
}
