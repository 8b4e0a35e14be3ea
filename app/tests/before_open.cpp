#include "before_open.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <utility>

namespace {

std::mutex armed_mutex;
std::string armed_path;
std::function<void()> armed_action;

}  // namespace

void before_next_open(const std::filesystem::path& path, std::function<void()> action) {
    const std::lock_guard lock(armed_mutex);
    armed_path = path.string();
    armed_action = std::move(action);
}

extern "C" std::FILE* __real_fopen(const char* path, const char* mode);

extern "C" std::FILE* __wrap_fopen(const char* path, const char* mode) {
    std::function<void()> action;
    {
        const std::lock_guard lock(armed_mutex);
        if (armed_action && armed_path == path) action = std::exchange(armed_action, {});
    }
    if (action) action();
    return __real_fopen(path, mode);
}
