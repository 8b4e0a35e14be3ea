/*
 * Checks the failure log the library keeps in the temporary directory. No file appears while calls
 * succeed, the first failure replaces an earlier file, and each later failure adds one CRLF-ended
 * line. Lines from racing threads must stay whole, and a missing directory loses the line but not
 * the result code. On POSIX it also checks that the file is private to the user and that links,
 * other users' files, directories and FIFOs in its place are never written.
 */
#include <gtest/gtest.h>

#include <korvel.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "fake_platform.h"
#include "log_reader.h"

namespace korvel {
namespace {

namespace fs = std::filesystem;
using test::log_path;
using test::log_text;
using test::logged_messages;

// The line that kr_get_library_version(nullptr) logs, which is how most tests here fail.
constexpr const char* version_is_null = "[kr_get_library_version] Error: Korvel:-4, version is null: null_parameter";

// Binary mode writes the text byte for byte, so a CRLF is kept as given.
void write_file(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Where the system says the temporary directory is, for this process from now on.
void set_temporary_directory(const fs::path& folder) {
#ifdef _WIN32
    // The process environment changes at once, so the library's next failure looks for its folder
    // here.
    ASSERT_EQ(_putenv_s("TMP", folder.string().c_str()), 0);
#else
    ASSERT_EQ(setenv("TMPDIR", folder.c_str(), 1), 0);
#endif
}

class FailureLog : public testing::Test {
protected:
    // Resets the fake platform before each test.
    void SetUp() override { fake::reset(); }
};

TEST_F(FailureLog, ProcessWithoutFailureWritesNoLogAndLeavesAnEarlierOneAlone) {
    kr_version_t version{};
    size_t count = 1;
    ASSERT_EQ(kr_get_library_version(&version), KR_RC_SUCCESS);
    ASSERT_EQ(kr_get_device_count(&count), KR_RC_SUCCESS);
    // Two successful calls left no file behind.
    EXPECT_FALSE(fs::exists(log_path()));

    // A file left by an earlier process stays untouched while calls succeed.
    write_file(log_path(), "earlier process\n");
    ASSERT_EQ(kr_get_library_version(&version), KR_RC_SUCCESS);
    EXPECT_EQ(log_text(), "earlier process\n");
}

TEST_F(FailureLog, FirstFailureEmptiesAnOldLogAndLeavesExactlyItsLine) {
    write_file(log_path(), "a line of an earlier process\r\n");
    // The failure truncates the earlier file, so only its own line remains.
    EXPECT_EQ(kr_get_library_version(nullptr), KR_RC_NULL_PARAMETER);
    EXPECT_EQ(logged_messages(), std::vector<std::string>{version_is_null});
}

TEST_F(FailureLog, LineHasDateTimeWithMillisecondsLoggerLevelMessageAndCrLf) {
    ASSERT_EQ(kr_get_library_version(nullptr), KR_RC_NULL_PARAMETER);
    const auto text = log_text();
    const std::string tail = std::string(" [Korvel] [error] ") + version_is_null + "\r\n";
    // The timestamp is 25 characters: brackets around a date, a time and three digits of
    // milliseconds. The pattern below checks each character, with d standing for a digit.
    ASSERT_EQ(text.size(), 25 + tail.size()) << text;
    EXPECT_EQ(text.substr(25), tail);
    for (std::size_t i = 0; i < 25; ++i) {
        const char expected = "[dddd-dd-dd dd:dd:dd.ddd]"[i];
        if (expected == 'd') {
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(text[i]))) << text;
        } else {
            EXPECT_EQ(text[i], expected) << text;
        }
    }
}

TEST_F(FailureLog, LaterFailuresAddOneLineEach) {
    kr_version_t version{};
    EXPECT_EQ(kr_get_library_version(nullptr), KR_RC_NULL_PARAMETER);
    EXPECT_EQ(kr_get_library_version(&version), KR_RC_SUCCESS);
    EXPECT_EQ(kr_get_device_count(nullptr), KR_RC_NULL_PARAMETER);
    EXPECT_EQ(logged_messages(),
              (std::vector<std::string>{version_is_null,
                                        "[kr_get_device_count] Error: Korvel:-4, Count is null: null_parameter"}));
}

TEST_F(FailureLog, TwoThreadsFailingFirstTogetherLeaveOneFileWithBothLinesWhole) {
    // A gate of atomics, not std::barrier: GCC 12's barrier can miss its wake-up where
    // there is no futex (MinGW), and the test would hang.
    std::atomic<int> waiting{2};
    // Each thread counts itself off and spins until both have, so the two failing calls start at
    // about the same time.
    auto fail = [&] {
        waiting.fetch_sub(1);
        while (waiting.load() != 0) {
            std::this_thread::yield();
        }
        EXPECT_EQ(kr_get_library_version(nullptr), KR_RC_NULL_PARAMETER);
    };
    std::thread first(fail);
    std::thread second(fail);
    first.join();
    second.join();
    // One file holding both lines whole, not two files or interleaved text.
    EXPECT_EQ(logged_messages(), (std::vector<std::string>{version_is_null, version_is_null}));
}

TEST_F(FailureLog, MissingTemporaryDirectoryLosesTheLineNotTheCodeAndIsLookedForAgain) {
    const auto tmp = fs::temp_directory_path();
    // The folder does not exist, so the first failure's line is lost while its code is still
    // returned. After the restore, the second failure creates the log with only its own line.
    set_temporary_directory(tmp / "gone");
    EXPECT_EQ(kr_get_library_version(nullptr), KR_RC_NULL_PARAMETER);
    set_temporary_directory(tmp);
    EXPECT_EQ(kr_get_device_count(nullptr), KR_RC_NULL_PARAMETER);
    EXPECT_EQ(logged_messages(),
              std::vector<std::string>{"[kr_get_device_count] Error: Korvel:-4, Count is null: null_parameter"});
}

#ifndef _WIN32

TEST_F(FailureLog, NewLogIsTheUsersAlone) {
    ASSERT_EQ(kr_get_library_version(nullptr), KR_RC_NULL_PARAMETER);
    // A new log must grant no group or others permissions.
    const auto permissions = fs::status(log_path()).permissions();
    EXPECT_EQ(permissions & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
}

TEST_F(FailureLog, LinkInTheLogsPlaceIsNeverFollowed) {
    const auto target = fs::temp_directory_path() / "someone-elses-file";
    write_file(target, "keep me");
    fs::create_symlink(target, log_path());

    // Two failures happen with a symbolic link in the log's place. The link stays a link and its
    // target keeps its content.
    EXPECT_EQ(kr_get_library_version(nullptr), KR_RC_NULL_PARAMETER);
    EXPECT_EQ(kr_get_library_version(nullptr), KR_RC_NULL_PARAMETER);
    EXPECT_TRUE(fs::is_symlink(log_path()));
    std::ifstream kept(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep me");

    // Once the link is gone the next failure makes the log after all.
    fs::remove(log_path());
    EXPECT_EQ(kr_get_library_version(nullptr), KR_RC_NULL_PARAMETER);
    // Only the line of the failure after the removal is there, since the two earlier ones were not
    // kept.
    EXPECT_EQ(logged_messages(), std::vector<std::string>{version_is_null});
}

TEST_F(FailureLog, DanglingLinkCreatesNothingAtItsTarget) {
    const auto target = fs::temp_directory_path() / "planted";
    fs::create_symlink(target, log_path());
    // The link points to no file, and the failure must not create one there.
    EXPECT_EQ(kr_get_library_version(nullptr), KR_RC_NULL_PARAMETER);
    EXPECT_FALSE(fs::exists(target));
}

// A failure is still reported, and the file in the log's place keeps what it held.
void expect_refused(const fs::path& kept) {
    EXPECT_EQ(kr_get_library_version(nullptr), KR_RC_NULL_PARAMETER);
    std::ifstream file(kept, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "keep me");
}

// A hard link shares the target's content, so any write to the log would change it.
TEST_F(FailureLog, HardLinkInTheLogsPlaceIsRefused) {
    const auto target = fs::temp_directory_path() / "someone-elses-file";
    write_file(target, "keep me");
    fs::create_hard_link(target, log_path());
    expect_refused(target);
}

TEST_F(FailureLog, FileOfAnotherUserInTheLogsPlaceIsRefused) {
    write_file(log_path(), "keep me");
    // Gives the file to uid and gid 65534, and skips the test where that is not permitted.
    if (::chown(log_path().c_str(), 65534, 65534) != 0) GTEST_SKIP() << "cannot give a file away here";
    // Mode 0666 lets anyone write the file, so its owner is what must make the library refuse it.
    ASSERT_EQ(::chmod(log_path().c_str(), 0666), 0);
    expect_refused(log_path());
}

TEST_F(FailureLog, NonRegularFileInTheLogsPlaceIsRefused) {
    // A directory in the log's place stays a directory, and the result code is still returned.
    fs::create_directory(log_path());
    EXPECT_EQ(kr_get_library_version(nullptr), KR_RC_NULL_PARAMETER);
    EXPECT_TRUE(fs::is_directory(log_path()));
}

TEST_F(FailureLog, FifoInTheLogsPlaceNeitherBlocksNorIsWritten) {
    // No process reads this FIFO. The call must still return its code, and the FIFO remains as it
    // was.
    ASSERT_EQ(mkfifo(log_path().c_str(), S_IRUSR | S_IWUSR), 0);
    EXPECT_EQ(kr_get_library_version(nullptr), KR_RC_NULL_PARAMETER);
    EXPECT_TRUE(fs::is_fifo(log_path()));
}

#endif

}  // namespace
}  // namespace korvel
