// The log on Windows lives in the temporary folder the system reports, whatever
// characters its name holds.
#include <gtest/gtest.h>

#include <korvel.h>

#include <cstdlib>
#include <filesystem>

namespace {

TEST(LogPath, ATemporaryFolderWithANonAsciiNameGetsTheLog) {
    const auto folder = std::filesystem::temp_directory_path() / L"caf\u00e9";
    std::filesystem::create_directory(folder);
    const std::wstring setting = folder.wstring();
    ASSERT_EQ(_wputenv_s(L"TMP", setting.c_str()), 0);
    ASSERT_EQ(_wputenv_s(L"TEMP", setting.c_str()), 0);

    EXPECT_EQ(kr_get_library_version(nullptr), KR_RC_NULL_PARAMETER);
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / L"Korvel.log"));
}

}  // namespace
