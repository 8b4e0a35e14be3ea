// A fresh folder in the temporary directory for the files of one test, removed with all
// that is in it when the test ends, however it ends: a test run again in the same process
// finds none of them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

    // Writes the file `name` here with `bytes`, and gives its path.
    std::filesystem::path write(const std::filesystem::path& name, std::span<const std::uint8_t> bytes) const;

private:
    std::filesystem::path path_;
};
