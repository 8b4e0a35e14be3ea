// Korvel.dll on the real Configuration Manager of a system without a board. Wine has no
// Korvel driver and its Configuration Manager may not list interfaces at all: a count of
// 0 and a failed Configuration Manager call are both answers the library handles, each
// with its own result and log line. The test says which one it saw.
#include <gtest/gtest.h>

#include <korvel.h>

#include <iostream>
#include <regex>
#include <string>
#include <system_error>

#include "log_reader.h"

namespace korvel::test {
namespace {

// "Call to <call> failed with error <name>" or "... returned invalid value <n>", for
// either of the two calls, in the generic category.
bool is_configuration_manager_failure(const std::string& message, const std::string& function) {
    const auto not_supported = std::make_error_code(std::errc::not_supported);
    const std::string start = "[" + function + "] Error: " + code_text(not_supported) + ", Call to ";
    const std::string end = ": " + not_supported.message();
    if (!message.starts_with(start) || !message.ends_with(end) || message.size() < start.size() + end.size()) {
        return false;
    }
    const auto call = message.substr(start.size(), message.size() - start.size() - end.size());
    static const std::regex form(
        R"((CM_Get_Device_Interface_List_Size\( &list_length, &guid, NULL, CM_GET_DEVICE_INTERFACE_LIST_PRESENT\))"
        R"(|CM_Get_Device_Interface_ListW\(&guid, NULL, list\.data\(\), list_length, CM_GET_DEVICE_INTERFACE_LIST_PRESENT\)))"
        R"( (failed with error [a-z_]+|returned invalid value \d+))");
    return std::regex_match(call, form);
}

TEST(WithoutBoard, DeviceCountIsZeroOrTheLoggedConfigurationManagerFailure) {
    size_t count = 7;
    const kr_rc_t result = kr_get_device_count(&count);
    const auto messages = logged_messages();
    if (result == KR_RC_SUCCESS) {
        std::cout << "Wine's Configuration Manager answered: no board interfaces\n";
        EXPECT_EQ(count, 0u);
        EXPECT_TRUE(messages.empty());
    } else {
        std::cout << "Wine's Configuration Manager answered: " << (messages.empty() ? "(no log)" : messages[0]) << "\n";
        EXPECT_EQ(result, KR_RC_FAILED);
        EXPECT_EQ(count, 7u);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(is_configuration_manager_failure(messages[0], "kr_get_device_count")) << messages[0];
    }
}

TEST(WithoutBoard, OpeningBoardZeroFailsTheSameWayAndLeavesTheHandle) {
    size_t count = 0;
    const bool listed = kr_get_device_count(&count) == KR_RC_SUCCESS;
    kr_device* const untouched = reinterpret_cast<kr_device*>(&count);
    kr_device* device = untouched;
    const kr_rc_t result = kr_device_open(0, &device);
    EXPECT_EQ(device, untouched);
    const auto messages = logged_messages();
    ASSERT_FALSE(messages.empty());
    if (listed) {
        EXPECT_EQ(result, KR_RC_INVALID_DEVICE);
        EXPECT_EQ(messages.back(),
                  "[kr_device_open] Error: Korvel:-3, Cannot retrieve device at index 0, only 0 device(s) found on "
                  "the system: invalid_device");
    } else {
        EXPECT_EQ(result, KR_RC_FAILED);
        EXPECT_TRUE(is_configuration_manager_failure(messages.back(), "kr_device_open")) << messages.back();
    }
}

}  // namespace
}  // namespace korvel::test
