/*
 * Tests the error values behind every failure text in the other tests. code_name maps library
 * return codes to names, and KrError builds its display and debug texts from them. Error holds a
 * cause under a stack of contexts and shows the outermost one. check turns a return code into a
 * Result.
 */
#include "error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// Codes 0 to -13 have names. Any other code, positive ones and INT32_MIN included, is shown as
// unknown(n) with n in decimal.
TEST(CodeName, NamesEveryCodeFromMinus13To0AndNumbersOthers) {
    const std::pair<kr_rc_t, const char*> rows[] = {
        {0, "success"},
        {-1, "internal_error"},
        {-2, "ad9516_communication_failure"},
        {-3, "invalid_device"},
        {-4, "null_parameter"},
        {-5, "failed"},
        {-6, "no_memory"},
        {-7, "invalid_device_type"},
        {-8, "update_invalid_status"},
        {-9, "invalid_data"},
        {-10, "timeout"},
        {-11, "pll_not_locked"},
        {-12, "invalid_crc"},
        {-13, "invalid_frequency"},
        {-14, "unknown(-14)"},
        {7, "unknown(7)"},
        {INT32_MIN, "unknown(-2147483648)"},
    };
    for (const auto& [code, name] : rows) {
        EXPECT_EQ(kr::code_name(code), name) << code;
    }
}

TEST(KrError, DisplayTextAndDebugForm) {
    EXPECT_EQ(kr::KrError{-3}.to_string(), "Korvel library error. Code invalid_device");
    EXPECT_EQ(kr::KrError{-3}.debug_string(), "KrError { code: invalid_device }");
    EXPECT_EQ(kr::KrError{42}.to_string(), "Korvel library error. Code unknown(42)");
}

// to_string shows the outermost context once one exists. cause() still yields the original
// KrError, and contexts() keeps both added strings.
TEST(ErrorValue, ShowsItsCauseUntilAContextIsAdded) {
    kr::Error error = kr::make_error(-9);
    EXPECT_EQ(error.to_string(), "Korvel library error. Code invalid_data");
    error = std::move(error).context("Update status is failed");
    EXPECT_EQ(error.to_string(), "Update status is failed");
    error = std::move(error).context("outermost");
    EXPECT_EQ(error.to_string(), "outermost");
    ASSERT_EQ(error.contexts().size(), 2u);
    EXPECT_EQ(std::get<kr::KrError>(error.cause()).code, -9);
}

TEST(ErrorValue, CauseTexts) {
    EXPECT_EQ(kr::Error(kr::Utf8Error{}).to_string(), "C string contained non-utf8 bytes");
    EXPECT_EQ(kr::Error(kr::SinkError{}).to_string(), "Window missing for external event");
    // An IoError reads as the system message followed by the error number in parentheses.
    EXPECT_EQ(kr::Error(kr::IoError{std::error_code(ENOENT, std::system_category())}).to_string(),
              "No such file or directory (os error 2)");
    EXPECT_EQ(kr::Error(kr::InvalidSettingValue{"trigger_status", 2}).to_string(),
              "The board reported 2 for trigger_status, which holds only 0 or 1");
}

// Only 0 succeeds. Any other code, positive or at the int32 maximum, fails with that exact code
// and no context.
TEST(Check, ZeroIsSuccessAnythingElseAKrError) {
    EXPECT_TRUE(kr::check(0).has_value());
    for (kr_rc_t code : {-1, -13, 1, 0x7fffffff}) {
        auto result = kr::check(code);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(std::get<kr::KrError>(result.error().cause()).code, code);
        EXPECT_TRUE(result.error().contexts().empty());
    }
}

}  // namespace
