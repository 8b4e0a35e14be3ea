// A firmware image file, open for reading, closed when it goes out of scope.
#pragma once

#include "error.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>

class ImageFile {
public:
    // The size that `path` shows, judged without opening it. What is not a regular file
    // fails: a folder with EISDIR ("Is a directory"), anything else with ENOTSUP
    // ("Operation not supported"), or on Windows ERROR_NOT_SUPPORTED.
    static kr::Result<std::uint64_t> size_at(const std::filesystem::path& path);

    // Others may still read, write and delete the file while it is open. Only a regular
    // file is taken, judged again on the open file: on Linux a folder fails with EISDIR and
    // anything else with ENOTSUP, a FIFO without waiting for a writer; on Windows the
    // open refuses a folder with EACCES ("Permission denied"), and anything else fails
    // with ERROR_NOT_SUPPORTED. Where another program holds a write lease on the file,
    // the open waits until it lets go.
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
