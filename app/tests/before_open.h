// Lets a test act at the moment the code under test opens a file with open, as another
// program that replaces the file just then would. The test program is linked with
// --wrap=open (see CMakeLists.txt).
#pragma once

#include <filesystem>
#include <functional>

// Runs `action` once, right before the next open of `path` opens it.
void before_next_open(const std::filesystem::path& path, std::function<void()> action);
