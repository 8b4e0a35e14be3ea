#include "image_file.h"

#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

TEST(ImageFile, FailuresCarryErrnoInTheGenericCategory) {
    auto missing = ImageFile::open(std::filesystem::temp_directory_path() / "no such image");
    ASSERT_FALSE(missing.has_value());
    const std::error_code& code = std::get<kr::IoError>(missing.error().cause()).code;
    EXPECT_EQ(&code.category(), &std::generic_category());
    EXPECT_EQ(code.value(), ENOENT);

    // A file that another program holds locked, or that this user may not read.
    const kr::Error refused = kr::errno_error(EACCES);
    EXPECT_EQ(&std::get<kr::IoError>(refused.cause()).code.category(), &std::generic_category());
    EXPECT_EQ(refused.to_string(), "Permission denied (os error 13)");
}

// The open does not wait for a FIFO's writer, but what it opened is read as through a plain
// open, which waits for data where a file system makes reads wait.
TEST(ImageFile, IsReadThroughADescriptorThatWaits) {
    const ScratchFolder files;
    const auto path = files / "image.bin";
    std::ofstream(path) << "image";
    auto image = ImageFile::open(path);
    ASSERT_TRUE(image.has_value()) << image.error().to_string();

    int flags = -1;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code unreadable;
        if (std::filesystem::read_symlink(entry, unreadable) == path) {
            flags = ::fcntl(std::stoi(entry.path().filename().string()), F_GETFL);
        }
    }
    ASSERT_NE(flags, -1) << "no descriptor of the process names " << path;
    EXPECT_EQ(flags & O_NONBLOCK, 0);
}

}  // namespace
