#include "image_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <utility>

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

#if defined(_WIN32)
using FileStatus = struct _stat64;
int status_of(std::FILE* file, FileStatus& status) {
    return _fstat64(_fileno(file), &status);
}
constexpr unsigned file_type_mask = _S_IFMT, regular_file = _S_IFREG, directory = _S_IFDIR;
#else
using FileStatus = struct stat;
int status_of(std::FILE* file, FileStatus& status) {
    return fstat(fileno(file), &status);
}
constexpr unsigned file_type_mask = S_IFMT, regular_file = S_IFREG, directory = S_IFDIR;
#endif

// Opens without waiting: a FIFO with no writer would block a plain open for ever.
kr::Result<std::FILE*> open_for_reading(const std::filesystem::path& path) {
#if defined(_WIN32)
    std::FILE* file = _wfopen(path.c_str(), L"rb");
    if (file == nullptr) {
        return std::unexpected(kr::errno_error(errno));
    }
#else
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return std::unexpected(kr::errno_error(errno));
    }
    std::FILE* file = ::fdopen(fd, "rb");
    if (file == nullptr) {
        const int error = errno;
        ::close(fd);
        return std::unexpected(kr::errno_error(error));
    }
#endif
    return file;
}

}  // namespace

kr::Result<ImageFile> ImageFile::open(const std::filesystem::path& path) {
    auto file = open_for_reading(path);
    if (!file) {
        return kr::failure_of(file);
    }
    ImageFile image(*file);
    // The path may name something else now than when a caller looked at it: only a
    // regular file is read, since a device's reads need not end and its length says nothing.
    FileStatus status{};
    if (status_of(image.file_, status) != 0) {
        return std::unexpected(kr::errno_error(errno));
    }
    if (const unsigned type = status.st_mode & file_type_mask; type != regular_file) {
        return std::unexpected(kr::errno_error(type == directory ? EISDIR : ENOTSUP));
    }
    return image;
}

ImageFile::ImageFile(ImageFile&& other) noexcept : file_(std::exchange(other.file_, nullptr)) {}

ImageFile::~ImageFile() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

kr::Result<std::size_t> ImageFile::read(std::span<std::uint8_t> buffer) {
    errno = 0;
    const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), file_);
    // Bytes read before a failure still count; the failure shows at the next read.
    if (n == 0 && std::ferror(file_)) {
        return std::unexpected(kr::errno_error(errno));
    }
    return n;
}

kr::Result<std::uint64_t> ImageFile::length() const {
    FileStatus status{};
    if (status_of(file_, status) != 0) {
        return std::unexpected(kr::errno_error(errno));
    }
    return static_cast<std::uint64_t>(status.st_size);
}
