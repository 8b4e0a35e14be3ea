// A firmware image file, open for reading, closed when it goes out of scope.
#pragma once

#include "error.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>

class ImageFile {
public:
    // Others may still read, write and delete the file while it is open. Only a regular
    // file is taken: a folder fails with EISDIR, anything else with ENOTSUP, and a FIFO
    // fails so without waiting for a writer.
    static kr::Result<ImageFile> open(const std::filesystem::path& path);

    ImageFile(ImageFile&& other) noexcept;
    ImageFile& operator=(ImageFile&&) = delete;
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;
    ~ImageFile();

    // Reads up to buffer.size() bytes; 0 at the end of the file.
    kr::Result<std::size_t> read(std::span<std::uint8_t> buffer);

    // The open file's length now, which may differ from what its path showed earlier.
    kr::Result<std::uint64_t> length() const;

private:
    explicit ImageFile(std::FILE* file) noexcept : file_(file) {}
    std::FILE* file_;
};
