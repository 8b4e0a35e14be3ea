#include "image_file.h"

#include <cerrno>
#include <system_error>
#include <utility>

namespace {

kr::Error os_error(int error_number) {
    return kr::Error(kr::IoError{std::error_code(error_number, std::system_category())});
}

}  // namespace

kr::Result<ImageFile> ImageFile::open(const std::filesystem::path& path) {
    errno = 0;
#if defined(_WIN32)
    std::FILE* file = _wfopen(path.c_str(), L"rb");
#else
    std::FILE* file = std::fopen(path.c_str(), "rb");
#endif
    if (file == nullptr) {
        return std::unexpected(os_error(errno));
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
        return std::unexpected(os_error(errno));
    }
    return n;
}
