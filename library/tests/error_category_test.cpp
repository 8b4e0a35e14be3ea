/*
 * Checks the library's std::error_category: the name it gives each result code, that every thread
 * gets one shared instance, how its codes compare with system and generic ones, and how
 * system_error texts and streamed codes read. make_error_code takes both kr_rc_t constants and
 * plain ints and ties them to this category.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <system_error>
#include <thread>
#include <utility>

#include "error_category.h"

namespace korvel {
namespace {

TEST(ErrorCategory, NamesEveryCodeOfTheLibraryAndNothingElse) {
    // Values without a name of their own, here -12, -14, 1 and both int32 limits, read as
    // invalid_rc.
    const std::pair<kr_rc_t, const char*> cases[] = {
        {0, "success"},
        {-1, "internal_error"},
        {-2, "ad9516_communication_error"},
        {-3, "invalid_device"},
        {-4, "null_parameter"},
        {-5, "failed"},
        {-6, "no_memory"},
        {-7, "invalid_device_type"},
        {-8, "update_invalid_status"},
        {-9, "invalid_data"},
        {-10, "timeout"},
        {-11, "pll_not_locked"},
        {-12, "invalid_rc"},
        {-13, "invalid_frequency"},
        {-14, "invalid_rc"},
        {1, "invalid_rc"},
        {INT32_MAX, "invalid_rc"},
        {INT32_MIN, "invalid_rc"},
    };
    for (const auto& [value, message] : cases) {
        EXPECT_EQ(korvel_category().message(value), message) << value;
    }
    EXPECT_STREQ(korvel_category().name(), "Korvel");
}

// Two threads make the first calls, and both must get the same object the main thread gets.
TEST(ErrorCategory, IsOneObjectAlsoWhenTwoThreadsAskFirst) {
    const std::error_category* seen[2] = {};
    std::thread first([&] { seen[0] = &korvel_category(); });
    std::thread second([&] { seen[1] = &korvel_category(); });
    first.join();
    second.join();
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[0], &korvel_category());
}

TEST(ErrorCategory, CodesEqualOnlyInTheSameCategory) {
    const auto failed = make_error_code(KR_RC_FAILED);
    EXPECT_EQ(failed, make_error_code(-5));
    // The same value -5 in the system or generic category is a different code.
    EXPECT_NE(failed, std::error_code(-5, std::system_category()));
    EXPECT_NE(failed, std::error_code(-5, std::generic_category()));
    // No library value stands for a standard condition.
    EXPECT_NE(make_error_code(KR_RC_TIMEOUT), std::errc::timed_out);
    EXPECT_EQ(make_error_code(KR_RC_TIMEOUT).default_error_condition().category(), korvel_category());
}

TEST(ErrorCategory, DescribesAFailureAsTextColonMessageAndWritesItsCodeAsNameColonValue) {
    const std::system_error count_null(make_error_code(KR_RC_NULL_PARAMETER), "Count is null");
    EXPECT_STREQ(count_null.what(), "Count is null: null_parameter");
    // A value with no name still gets a text, invalid_rc. Streaming a code writes the category
    // name, a colon and the value.
    const std::system_error status(make_error_code(7), "IOCTL failed");
    EXPECT_STREQ(status.what(), "IOCTL failed: invalid_rc");

    std::ostringstream written;
    written << make_error_code(KR_RC_INVALID_DEVICE);
    EXPECT_EQ(written.str(), "Korvel:-3");
}

}  // namespace
}  // namespace korvel
