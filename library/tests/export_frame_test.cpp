/*
 * Checks export_frame, which runs a function under a given name and turns how it ends into a
 * result code. A system_error of the library's category returns its own value. Other system and
 * filesystem errors return -5, and both kinds are logged as one line prefixed with the name.
 * bad_alloc, a runtime_error and a thrown int give a code with no log line.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>

#include "error_category.h"
#include "export_frame.h"
#include "log_reader.h"

namespace korvel {
namespace {

using test::code_text;

// One way for work to end, and the code export_frame must return for it.
struct Case {
    const char* what;
    std::function<void()> work;
    kr_rc_t result;
    std::string logged;  // the start of the line's message; empty: nothing logged
};

TEST(ExportFrame, TurnsEveryWayOutIntoAResultAndLogsEverySystemError) {
    const std::error_code not_found(2, std::system_category());
    const auto not_supported = std::make_error_code(std::errc::not_supported);
    const auto bad_bytes = std::make_error_code(std::errc::illegal_byte_sequence);
    // The category decides the result: 7 in the library's category passes through although it has
    // no name, while -3 in the system category returns -5.
    const Case cases[] = {
        {"success", [] {}, 0, ""},
        {"library code", [] { throw std::system_error(make_error_code(KR_RC_INVALID_DEVICE), "no board"); }, -3,
         "[kr_test] Error: Korvel:-3, no board: invalid_device"},
        {"driver status", [] { throw std::system_error(make_error_code(7), "IOCTL failed"); }, 7,
         "[kr_test] Error: Korvel:7, IOCTL failed: invalid_rc"},
        {"system", [&] { throw std::system_error(not_found, "CreateFileW failed"); }, -5,
         "[kr_test] Error: " + code_text(not_found) + ", CreateFileW failed: " + not_found.message()},
        {"generic", [&] { throw std::system_error(not_supported, "Call"); }, -5,
         "[kr_test] Error: " + code_text(not_supported) + ", Call: " + not_supported.message()},
        {"library's value in another category", [] { throw std::system_error(-3, std::system_category(), "x"); },
         -5, "[kr_test] Error: system:-3, x"},
        {"file system", [&] { throw std::filesystem::filesystem_error("conversion", bad_bytes); }, -5,
         "[kr_test] Error: " + code_text(bad_bytes) + ", "},
        {"memory", [] { throw std::bad_alloc(); }, KR_RC_NO_MEMORY, ""},
        {"other exception", [] { throw std::runtime_error("x"); }, KR_RC_FAILED, ""},
        {"not an exception", [] { throw 42; }, KR_RC_FAILED, ""},
    };
    // Running count of log lines, where each case adds at most one. Only the start of the newest
    // line is compared, since the rest of a filesystem_error's text is implementation-specific.
    std::size_t lines = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(export_frame("kr_test", c.work), c.result) << c.what;
        const auto messages = test::logged_messages();
        ASSERT_EQ(messages.size(), lines + (c.logged.empty() ? 0 : 1)) << c.what;
        if (!c.logged.empty()) {
            EXPECT_EQ(messages.back().substr(0, c.logged.size()), c.logged) << c.what;
        }
        lines = messages.size();
    }
}

}  // namespace
}  // namespace korvel
