// The platform layer on the real Win32 calls, against files and handles the system has
// without a board: arguments reach the calls in the right places, failures carry the
// system's error numbers, and their texts are the system's own.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "platform/platform.h"

namespace korvel::platform {
namespace {

namespace fs = std::filesystem;

// The library's access to a board's interface path.
Handle open_as_board(const fs::path& path) {
    // Read and write access with read and write sharing, so a second open of the same path
    // succeeds while the first is still held.
    return create_file_w(path.c_str(), generic_read | generic_write, file_share_read | file_share_write,
                         open_existing, file_attribute_normal);
}

// Asks the system directly for the message of an error, in a buffer it allocates and LocalFree
// releases. It returns an empty string when the system has no text.
std::string system_text(DWORD error) {
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    if (length == 0) {
        return {};
    }
    std::string result(text, length);
    LocalFree(text);
    return result;
}

class Win32Calls : public testing::Test {
protected:
    // Each test starts from a fresh file whose first byte is 'n', which the shared-open test reads
    // back.
    void SetUp() override { std::ofstream(file) << "not a board"; }

    const fs::path file = fs::temp_directory_path() / "interface";
};

TEST_F(Win32Calls, MissingPathFailsWithTheSystemsErrorAndItsText) {
    EXPECT_EQ(invalid_handle_value(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(open_as_board(fs::temp_directory_path() / "missing"), invalid_handle_value());
    const auto error = get_last_error();
    EXPECT_EQ(error, static_cast<std::uint32_t>(ERROR_FILE_NOT_FOUND));

    // What the log shows after "CreateFileW failed: ".
    const auto message = std::error_code(static_cast<int>(error), std::system_category()).message();
    EXPECT_FALSE(message.empty());
    // Compared only as a prefix, so any trailing characters in the system's text do not count
    // against the library's message.
    EXPECT_TRUE(system_text(error).starts_with(message)) << message << " / " << system_text(error);
}

TEST_F(Win32Calls, SharedOpensOfOnePathCoexistAndCloseApart) {
    const Handle first = open_as_board(file);
    ASSERT_NE(first, invalid_handle_value()) << get_last_error();
    const Handle second = open_as_board(file);
    ASSERT_NE(second, invalid_handle_value()) << get_last_error();
    EXPECT_NE(first, second);

    // Closing one handle must leave the other usable: the one-byte read still returns the file's
    // 'n'.
    EXPECT_TRUE(close_handle(first));
    char byte = 0;
    DWORD read = 0;
    EXPECT_TRUE(ReadFile(second, &byte, 1, &read, nullptr));
    EXPECT_EQ(byte, 'n');
    EXPECT_TRUE(close_handle(second));
}

TEST_F(Win32Calls, ClosingAClosedHandleFailsWithInvalidHandle) {
    const Handle handle = open_as_board(file);
    ASSERT_NE(handle, invalid_handle_value());
    ASSERT_TRUE(close_handle(handle));
    // The same handle value is closed a second time and must be refused, with ERROR_INVALID_HANDLE
    // as the last error.
    EXPECT_FALSE(close_handle(handle));
    EXPECT_EQ(get_last_error(), static_cast<std::uint32_t>(ERROR_INVALID_HANDLE));
}

TEST_F(Win32Calls, RequestToSomethingNotADriverFailsWithAnError) {
    const Handle handle = open_as_board(file);
    ASSERT_NE(handle, invalid_handle_value());
    unsigned char answer[48] = {};
    std::uint32_t returned = 0;
    // Cleared first, so any non-zero error afterwards can only come from the failed request.
    SetLastError(ERROR_SUCCESS);
    // The handle names a disk file, not a driver, so the control request must fail.
    EXPECT_FALSE(device_io_control(handle, 0x222000u, nullptr, 0, answer, sizeof answer, &returned));
    EXPECT_NE(get_last_error(), static_cast<std::uint32_t>(ERROR_SUCCESS));
    EXPECT_TRUE(close_handle(handle));
}

}  // namespace
}  // namespace korvel::platform
