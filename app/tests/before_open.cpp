#include "before_open.h"

#include <fcntl.h>

#include <cstdarg>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace {

std::mutex state_mutex;
std::string armed_path;
std::function<void()> armed_action;
std::optional<std::vector<std::string>> opened;

}  // namespace

void before_next_open(const std::filesystem::path& path, std::function<void()> action) {
    const std::lock_guard lock(state_mutex);
    armed_path = path.string();
    armed_action = std::move(action);
}

OpenedPaths::OpenedPaths() {
    const std::lock_guard lock(state_mutex);
    opened.emplace();
}

OpenedPaths::~OpenedPaths() {
    const std::lock_guard lock(state_mutex);
    opened.reset();
}

std::vector<std::string> OpenedPaths::paths() const {
    const std::lock_guard lock(state_mutex);
    return *opened;
}

extern "C" int __real_open(const char* path, int flags, ...);

// Exported: where a shared library of the program defines open itself, as
// ThreadSanitizer's runtime does, the linker refuses a hidden wrapper.
extern "C" __attribute__((visibility("default"))) int __wrap_open(const char* path, int flags, ...) {
    // The mode is there only when the open may create the file.
    int mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        std::va_list arguments;
        va_start(arguments, flags);
        mode = va_arg(arguments, int);
        va_end(arguments);
    }
    std::function<void()> action;
    {
        const std::lock_guard lock(state_mutex);
        if (opened) opened->push_back(path);
        if (armed_action && armed_path == path) action = std::exchange(armed_action, {});
    }
    if (action) action();
    return __real_open(path, flags, mode);
}
