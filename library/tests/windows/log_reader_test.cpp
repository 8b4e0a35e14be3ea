// A program that reads the log without sharing writes (a log viewer, a scanner) opens it
// while a process makes its first failure's logger. This program is linked with its own
// __imp_CreateFileA, the pointer through which its code calls CreateFileA, so that the
// reader arrives exactly at one of the library's opens of the log.
#include <gtest/gtest.h>

#include <korvel.h>

#include <fstream>
#include <string>
#include <vector>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "log_reader.h"

namespace korvel::test {
namespace {

using CreateFileAFunction = HANDLE(WINAPI*)(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);

// What comes at the library's open of the log with a given number (from 1): a reader
// just before it, or a refusal of the open itself, as a reader that holds the log open
// without sharing writes gives it.
enum class AtOpen { reader_arrives, refused };
int arrival_open = 0;
AtOpen arrival = AtOpen::reader_arrives;
int log_opens = 0;
HANDLE reader = INVALID_HANDLE_VALUE;

HANDLE WINAPI create_file_with_reader(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                      DWORD disposition, DWORD flags, HANDLE template_file) {
    static const auto system_create_file = reinterpret_cast<CreateFileAFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "CreateFileA")));
    if (std::string_view(path).ends_with("Korvel.log") && ++log_opens == arrival_open) {
        if (arrival == AtOpen::refused) {
            SetLastError(ERROR_SHARING_VIOLATION);
            return INVALID_HANDLE_VALUE;
        }
        // Where the log is held for writing already, the reader finds it so and goes away.
        reader = CreateFileW(log_path().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    return system_create_file(path, access, share, security, disposition, flags, template_file);
}

// Fails once with `what` at the given open, and lets a reader go.
void fail_with(AtOpen what, int open) {
    log_opens = 0;
    arrival = what;
    arrival_open = open;
    EXPECT_EQ(kr_get_library_version(nullptr), KR_RC_NULL_PARAMETER);
    if (reader != INVALID_HANDLE_VALUE) {
        CloseHandle(reader);
        reader = INVALID_HANDLE_VALUE;
    }
    arrival_open = 0;
}

const std::string earlier_line = "[2024-03-05 14:07:09.042] [Korvel] [error] an earlier process's line\r\n";
const std::vector<std::string> this_line = {
    "[kr_get_library_version] Error: Korvel:-4, version is null: null_parameter"};

TEST(LogReader, NeverLeavesTheLogEmptiedWithoutTheFailuresLine) {
    std::ofstream(log_path(), std::ios::binary) << earlier_line;

    // A reader there before the log is opened keeps this process out: the earlier
    // process's lines stay, this line is lost, and the next failure tries again.
    fail_with(AtOpen::reader_arrives, 1);
    EXPECT_EQ(log_text(), earlier_line);

    // A reader that comes while the log is being emptied finds it held.
    fail_with(AtOpen::reader_arrives, 2);
    EXPECT_EQ(logged_messages(), this_line) << log_text();
}

// The second open empties the log: where that alone is refused, this failure's line
// follows the earlier ones.
TEST(LogReader, WhereTheLogCannotBeEmptiedTheLineFollowsTheEarlierOnes) {
    std::ofstream(log_path(), std::ios::binary) << earlier_line;

    fail_with(AtOpen::refused, 2);

    EXPECT_EQ(logged_messages(), (std::vector<std::string>{"an earlier process's line", this_line[0]})) << log_text();
}

}  // namespace
}  // namespace korvel::test

extern "C" {
korvel::test::CreateFileAFunction __imp_CreateFileA = korvel::test::create_file_with_reader;
}
