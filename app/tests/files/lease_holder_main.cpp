// korvel_lease_holder FILE DELAY_MS: holds a write lease on FILE, as a Samba server does
// for a client's oplock or an NFS server for a delegation, until the kernel asks it to
// let go because another program opens the file; it lets go DELAY_MS later. It says
// "leased" once it holds the lease and "released" once it has let go, one line each on
// standard output, or what went wrong; asked by nobody within 10 s, it gives up.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

int fail(const char* what) {
    std::printf("%s: %s\n", what, std::strerror(errno));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: korvel_lease_holder FILE DELAY_MS\n", stderr);
        return 2;
    }
    const long delay_ms = std::atol(argv[2]);
    // The kernel asks with SIGIO, which would end the process: it is waited for instead.
    sigset_t asked;
    sigemptyset(&asked);
    sigaddset(&asked, SIGIO);
    sigprocmask(SIG_BLOCK, &asked, nullptr);

    const int fd = open(argv[1], O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail("cannot open");
    if (fcntl(fd, F_SETLEASE, F_WRLCK) != 0) return fail("cannot lease");
    std::puts("leased");
    std::fflush(stdout);

    const timespec patience{10, 0};
    if (sigtimedwait(&asked, nullptr, &patience) != SIGIO) return fail("never asked to let go");
    const timespec delay{delay_ms / 1000, delay_ms % 1000 * 1000000};
    nanosleep(&delay, nullptr);
    if (fcntl(fd, F_SETLEASE, F_UNLCK) != 0) return fail("cannot let go");
    std::puts("released");
    return 0;
}
