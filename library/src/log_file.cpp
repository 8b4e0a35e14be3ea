#include "log_file.h"

#include <spdlog/common.h>

#include <cerrno>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace korvel {

namespace {

#ifdef _WIN32

// Another process may still be writing to the log when this one empties it: every line
// goes through a handle that may only append, so that it lands at the end of the file
// as it is then, whoever emptied it. That handle is opened first, and the file emptied
// through a second one only while it is held: a program that opens the log without
// sharing writes (a viewer, a scanner) then either keeps this process from the log, which
// it leaves as it was, or finds it held, and can never leave it emptied without this
// failure's line. Where the emptying alone is refused, lines go on after the old ones.
// Neither handle passes to child processes.
int open_emptied_descriptor(const std::string& path) {
    constexpr DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    const HANDLE appending = CreateFileA(path.c_str(), FILE_APPEND_DATA | SYNCHRONIZE, share, nullptr, OPEN_ALWAYS,
                                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (appending == INVALID_HANDLE_VALUE) {
        spdlog::throw_spdlog_ex("Failed opening the log file " + path + ", Windows error " +
                                std::to_string(GetLastError()));
    }
    const HANDLE emptying =
        CreateFileA(path.c_str(), GENERIC_WRITE, share, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (emptying != INVALID_HANDLE_VALUE) {
        CloseHandle(emptying);
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(appending), _O_WRONLY | _O_APPEND | _O_BINARY);
    if (fd == -1) {
        CloseHandle(appending);
        spdlog::throw_spdlog_ex("Failed opening the log file " + path, errno);
    }
    return fd;
}

#else

// The temporary directory is usually shared by all users and the log has a fixed name
// there: never follow a link planted in its place, never write into anything but a
// regular file of this user's with no other name, and make a new file the user's alone.
// O_NONBLOCK keeps a FIFO at the path from blocking the open.
int open_emptied_descriptor(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd < 0) {
        spdlog::throw_spdlog_ex("Failed opening the log file " + path, errno);
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid() ||
        status.st_nlink != 1 || ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        spdlog::throw_spdlog_ex("Refused the log file " + path);
    }
    return fd;
}

#endif

std::FILE* open_emptied(const std::string& path) {
    const int fd = open_emptied_descriptor(path);
    std::FILE* file = ::fdopen(fd, "ab");
    if (file == nullptr) {
        const int error = errno;
        ::close(fd);
        spdlog::throw_spdlog_ex("Failed opening the log file " + path, error);
    }
    return file;
}

}  // namespace

log_file_sink::log_file_sink(const std::string& path) : file_(open_emptied(path)) {}

log_file_sink::~log_file_sink() { std::fclose(file_); }

void log_file_sink::sink_it_(const spdlog::details::log_msg& message) {
    spdlog::memory_buf_t line;
    formatter_->format(message, line);
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size()) {
        spdlog::throw_spdlog_ex("Failed writing to the log file", errno);
    }
}

void log_file_sink::flush_() {
    if (std::fflush(file_) != 0) {
        spdlog::throw_spdlog_ex("Failed flushing the log file", errno);
    }
}

}  // namespace korvel
