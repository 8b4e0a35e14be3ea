// The korvel-emulator program as a process of its own.
#include "board_client.h"
#include "stuck_client.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>

#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// environ passes the test's own environment on to the spawned program.
extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Process {
    pid_t pid = -1;
    std::FILE* output = nullptr;
};

// The arguments are taken by value so that the program path can be put in front. argv needs
// non-const char pointers into these strings, which stay alive until posix_spawn returns.
Process start(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), KORVEL_EMULATOR_PROGRAM);
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    int pipe_fds[2];
    EXPECT_EQ(::pipe(pipe_fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, stdout becomes the pipe's write end and the read end is closed, so only the
    // parent reads.
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    Process run;
    EXPECT_EQ(posix_spawn(&run.pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    run.output = ::fdopen(pipe_fds[0], "r");
    return run;
}

std::string next_line(const Process& run) {
    char* line = nullptr;
    std::size_t capacity = 0;
    const ssize_t length = ::getline(&line, &capacity, run.output);
    // The dropped last character is the newline that getline keeps. At end of file or on error
    // getline returns -1, and an empty string comes back.
    std::string text = length > 0 ? std::string(line, static_cast<std::size_t>(length) - 1) : std::string();
    // getline allocates with malloc, so the buffer is released with free, including when the read
    // failed.
    std::free(line);
    return text;
}

// What the program printed before it serves: its class folder and its boards' sockets.
struct Served {
    fs::path folder;
    std::vector<fs::path> boards;
};

Served served(const Process& run) {
    Served served;
    const std::string folder_line = next_line(run);
    EXPECT_TRUE(folder_line.starts_with("class folder: ")) << folder_line;
    // 14 is the length of "class folder: ". The min keeps substr in range when the line is
    // shorter, for example empty at end of file.
    served.folder = folder_line.substr(std::min<std::size_t>(14, folder_line.size()));
    // If output ends early, next_line returns "". That does not start with "board ", so the loop
    // records a failure and stops instead of spinning.
    for (std::string line = next_line(run); line != "serving until interrupted"; line = next_line(run)) {
        if (!line.starts_with("board ")) {
            ADD_FAILURE() << "unexpected line: " << line;
            break;
        }
        // The socket path is everything after the first "): " in a board line.
        served.boards.emplace_back(line.substr(line.find("): ") + 3));
    }
    return served;
}

// A program that does not end within the hang limit is killed and fails the test.
int exit_code(Process& run) {
    // pidfd_open gives a descriptor that becomes readable when the process ends, which lets poll
    // wait with a timeout; waitpid alone cannot.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, run.pid, 0));
    pollfd ended{pidfd, POLLIN, 0};
    const bool in_time =
        pidfd >= 0 && ::poll(&ended, 1, static_cast<int>(std::chrono::milliseconds(hang_limit).count())) == 1;
    if (pidfd >= 0) ::close(pidfd);
    if (!in_time) {
        ADD_FAILURE() << "the program did not end within " << hang_limit.count() << " s";
        ::kill(run.pid, SIGKILL);
    }
    int status = 0;
    // The child is reaped even after SIGKILL, so no zombie is left behind.
    EXPECT_EQ(::waitpid(run.pid, &status, 0), run.pid);
    std::fclose(run.output);
    // A program ended by a signal reports 128 plus the signal number, as shells do; SIGKILL (9)
    // gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

TEST(Program, ServesItsBoardsUntilASignalStopsIt) {
    // Each signal gets a fresh process, so both SIGTERM and SIGINT must lead to exit code 0 and an
    // empty folder.
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        Process run = start({"--boards", "2", "--serial", "FIRST-ONE"});
        const auto [folder, boards] = served(run);
        ASSERT_EQ(boards.size(), 2u);
        EXPECT_EQ(boards[0].parent_path(), folder);
        EXPECT_TRUE(fs::is_socket(boards[1]));

        const Answer serial = BoardClient(boards[0]).send(korvel::Request::get_serial);
        ASSERT_TRUE(serial.completed);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(serial.payload.data())), "FIRST-ONE");

        ::kill(run.pid, signal);
        EXPECT_EQ(exit_code(run), 0);
        EXPECT_TRUE(fs::is_empty(folder));
    }
}

TEST(Program, HelpAndRefusedOptions) {
    Process help = start({"--help"});
    EXPECT_EQ(next_line(help), "Usage: korvel-emulator [options]");
    EXPECT_EQ(exit_code(help), 0);
    Process refused = start({"--boards", "many"});
    // A value for --boards that is not a number must end the program with exit code 2.
    EXPECT_EQ(exit_code(refused), 2);
}

TEST(Program, StopsWhileAClientNeverReads) {
    Process run = start({});
    const auto [folder, boards] = served(run);
    ASSERT_EQ(boards.size(), 1u);
    const int fd = connect_raw(boards[0]);
    // The board's thread is now blocked sending replies that nobody reads. SIGTERM must still end
    // the program within hang_limit.
    send_until_full(fd);
    ::kill(run.pid, SIGTERM);
    EXPECT_EQ(exit_code(run), 0);
    ::close(fd);
    EXPECT_TRUE(fs::is_empty(folder));
}
