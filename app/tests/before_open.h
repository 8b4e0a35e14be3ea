// Lets a test see and act at the moment the code under test opens a file with open, as
// another program that replaces the file just then would. The test program is linked
// with --wrap=open (see CMakeLists.txt).
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Runs `action` once, right before the next open of `path` opens it.
void before_next_open(const std::filesystem::path& path, std::function<void()> action);

// The paths that open is asked for, in order, while one of these lives.
class OpenedPaths {
public:
    OpenedPaths();
    ~OpenedPaths();
    OpenedPaths(const OpenedPaths&) = delete;
    OpenedPaths& operator=(const OpenedPaths&) = delete;

    std::vector<std::string> paths() const;
};
