// Processes that share the log: each empties it at its own first failure while others
// still write to it, and every line lands whole at the end of the file.
#include <gtest/gtest.h>

#include <korvel.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "log_reader.h"

namespace korvel::test {
namespace {

namespace fs = std::filesystem;

constexpr DWORD wait_ms = 30000;

// A child process, ended when the test leaves it behind.
class Child {
public:
    explicit Child(const std::string& arguments) {
        wchar_t self[MAX_PATH];
        const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
        const fs::path writer = fs::path(std::wstring(self, length)).parent_path() / L"korvel_log_writer.exe";
        std::wstring command = L"\"" + writer.wstring() + L"\" " + std::wstring(arguments.begin(), arguments.end());
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
            CloseHandle(process.hThread);
            process_ = process.hProcess;
        }
    }
    ~Child() {
        if (process_ != nullptr) {
            TerminateProcess(process_, 99);
            CloseHandle(process_);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return process_ != nullptr; }

    // Whether it ended, within the bound, with exit code 0.
    bool succeeded() {
        DWORD code = 99;
        if (process_ == nullptr || WaitForSingleObject(process_, wait_ms) != WAIT_OBJECT_0 ||
            !GetExitCodeProcess(process_, &code)) {
            return false;
        }
        CloseHandle(process_);
        process_ = nullptr;
        return code == 0;
    }

private:
    HANDLE process_ = nullptr;
};

class Event {
public:
    explicit Event(const std::string& name) : name_(name), event_(CreateEventA(nullptr, TRUE, FALSE, name.c_str())) {}
    ~Event() { CloseHandle(event_); }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    const std::string& name() const { return name_; }
    HANDLE get() const { return event_; }

private:
    std::string name_;
    HANDLE event_;
};

const std::string version_line = "[kr_get_library_version] Error: Korvel:-4, version is null: null_parameter";
const std::string open_line = "[kr_device_open] Error: Korvel:-4, handle is null: null_parameter";

// An earlier process logs, a later one empties the log with its first failure, and the
// earlier one logs again: the file holds the later line, then the earlier one, whole.
TEST(LogSharing, LineOfAnEarlierProcessLandsAfterTheLaterProcessEmptiedTheLog) {
    struct Case {
        const char* earlier;  // its line is longer, then shorter, than the later one's
        const char* later;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"version", "open", {open_line, version_line}},
        {"open", "version", {version_line, open_line}},
    };
    const std::string prefix = "korvel-log-sharing-" + std::to_string(GetCurrentProcessId());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.earlier);
        fs::remove(log_path());
        const Event logged(prefix + "-logged");
        const Event again(prefix + "-again");
        ASSERT_NE(logged.get(), nullptr);
        ASSERT_NE(again.get(), nullptr);

        Child earlier(std::string(c.earlier) + " " + logged.name() + " " + again.name());
        ASSERT_TRUE(earlier.started()) << GetLastError();
        ASSERT_EQ(WaitForSingleObject(logged.get(), wait_ms), WAIT_OBJECT_0) << "the earlier process did not log";
        Child later(c.later);
        ASSERT_TRUE(later.succeeded()) << "the later process did not log";
        ASSERT_TRUE(SetEvent(again.get()));
        ASSERT_TRUE(earlier.succeeded()) << "the earlier process did not log again";

        const std::string text = log_text();
        EXPECT_EQ(text.find('\0'), std::string::npos) << text;
        EXPECT_EQ(logged_messages(), c.expected) << text;
    }
}

TEST(LogSharing, LogIsNotInheritedByChildProcesses) {
    ASSERT_EQ(kr_get_library_version(nullptr), KR_RC_NULL_PARAMETER);
    // Every handle of this small process that names the log: a child started with
    // inheritance would get those marked inheritable.
    int log_handles = 0;
    for (std::uintptr_t value = 4; value < 0x4000; value += 4) {
        const auto handle = reinterpret_cast<HANDLE>(value);
        DWORD flags = 0;
        if (!GetHandleInformation(handle, &flags) || GetFileType(handle) != FILE_TYPE_DISK) {
            continue;
        }
        wchar_t name[MAX_PATH];
        const DWORD length = GetFinalPathNameByHandleW(handle, name, MAX_PATH, FILE_NAME_NORMALIZED);
        if (length == 0 || length >= MAX_PATH || !std::wstring_view(name, length).ends_with(L"\\Korvel.log")) {
            continue;
        }
        ++log_handles;
        EXPECT_EQ(flags & HANDLE_FLAG_INHERIT, 0u) << "handle " << value;
    }
    EXPECT_EQ(log_handles, 1);
}

}  // namespace
}  // namespace korvel::test
