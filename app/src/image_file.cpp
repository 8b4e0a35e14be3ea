#include "image_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>
#include <utility>

#if defined(_WIN32)
#include <windows.h>
#else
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

// msvcrt has no text for MinGW-w64's ENOTSUP (129): it would read "Unknown error".
// Windows's own code for a refused request has one.
kr::Error not_supported() {
    return kr::Error(kr::IoError{std::error_code(ERROR_NOT_SUPPORTED, std::system_category())});
}
#else
using FileStatus = struct stat;
int status_of(std::FILE* file, FileStatus& status) {
    return fstat(fileno(file), &status);
}
constexpr unsigned file_type_mask = S_IFMT, regular_file = S_IFREG, directory = S_IFDIR;

kr::Error not_supported() {
    return kr::errno_error(ENOTSUP);
}
#endif

#if defined(_WIN32)
kr::Result<std::FILE*> open_for_reading(const std::filesystem::path& path) {
    std::FILE* file = _wfopen(path.c_str(), L"rb");
    if (file == nullptr) {
        return std::unexpected(kr::errno_error(errno));
    }
    return file;
}
#else
// Opens without waiting for a writer, which a FIFO with none would make a plain open do
// for ever. On a read-only open only another program's write lease gives EWOULDBLOCK (a
// Samba server holds one for a client's oplock, an NFS server for a delegation), and the
// kernel has then asked its holder to let go: a plain open waits until it has. A FIFO
// with no writer opens at once without blocking, so it never gets that far.
int open_descriptor(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == EWOULDBLOCK) {
        return ::open(path, O_RDONLY | O_CLOEXEC);
    }
    if (fd >= 0) {
        // The flag is for the open alone: the image is read as through a plain open.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    return fd;
}

kr::Result<std::FILE*> open_for_reading(const std::filesystem::path& path) {
    const int fd = open_descriptor(path.c_str());
    if (fd < 0) {
        return std::unexpected(kr::errno_error(errno));
    }
    std::FILE* file = ::fdopen(fd, "rb");
    if (file == nullptr) {
        const int error = errno;
        ::close(fd);
        return std::unexpected(kr::errno_error(error));
    }
    return file;
}
#endif

kr::Error not_a_regular_file(bool is_directory) {
    return is_directory ? kr::errno_error(EISDIR) : not_supported();
}

}  // namespace

kr::Result<std::uint64_t> ImageFile::size_at(const std::filesystem::path& path) {
    std::error_code error;
    const std::uint64_t size = std::filesystem::file_size(path, error);
    // What is neither a regular file nor a folder.
    if (error == std::errc::not_supported) {
        return std::unexpected(not_supported());
    }
    if (error) {
        return std::unexpected(kr::Error(kr::IoError{error}));
    }
    return size;
}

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
        return std::unexpected(not_a_regular_file(type == directory));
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
