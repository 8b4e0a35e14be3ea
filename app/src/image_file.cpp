#include "image_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <utility>

namespace {

#if defined(_WIN32)
using FileStatus = struct _stat64;
int status_of(std::FILE* file, FileStatus& status) {
    return _fstat64(_fileno(file), &status);
}
#else
using FileStatus = struct stat;
int status_of(std::FILE* file, FileStatus& status) {
    return fstat(fileno(file), &status);
}
#endif

}  // namespace

kr::Result<ImageFile> ImageFile::open(const std::filesystem::path& path) {
    errno = 0;
#if defined(_WIN32)
    std::FILE* file = _wfopen(path.c_str(), L"rb");
#else
    std::FILE* file = std::fopen(path.c_str(), "rb");
#endif
    if (file == nullptr) {
        return std::unexpected(kr::errno_error(errno));
    }
    return ImageFile(file);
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
