#include "image_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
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

}  // namespace
