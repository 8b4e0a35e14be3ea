// Discovery, open and close against a fake Configuration Manager and CreateFileW.
#include <gtest/gtest.h>

#include <korvel.h>

#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#include "device_discovery.h"
#include "driver_requests.h"
#include "fake_driver.h"
#include "fake_platform.h"
#include "log_reader.h"

namespace korvel::test {
namespace {

using namespace std::string_literals;

// These are the exact texts of the Configuration Manager calls as they appear in failure messages.
// The extra space after the opening parenthesis is part of the expected text.
const std::string size_call =
    "CM_Get_Device_Interface_List_Size( &list_length, &guid, NULL, CM_GET_DEVICE_INTERFACE_LIST_PRESENT)";
const std::string list_call =
    "CM_Get_Device_Interface_ListW(&guid, NULL, list.data(), list_length, CM_GET_DEVICE_INTERFACE_LIST_PRESENT)";
// Every Configuration Manager failure is reported as not_supported. The log line starts with that
// error's code text and ends with ": " and its message.
const std::string not_supported = ": " + std::make_error_code(std::errc::not_supported).message();
const std::string generic = code_text(std::make_error_code(std::errc::not_supported));

// Turning a number into a handle lets a test tell the fake handles apart when they are opened and
// closed.
platform::Handle handle_number(std::uintptr_t n) { return reinterpret_cast<platform::Handle>(n); }

class Discovery : public testing::Test {
protected:
    // Resetting before and after each test keeps one test's stubs and logged state from reaching
    // the next.
    void SetUp() override { fake::reset(); }
    void TearDown() override { fake::reset(); }
};

// Empty texts are dropped wherever they appear, and the scan runs to the end of the buffer instead
// of stopping at the first double NUL.
TEST(SplitMultiSz, SkipsEmptyTextsAndScansToTheEnd) {
    const std::pair<std::wstring, std::vector<std::wstring>> cases[] = {
        {L""s, {}},
        {L"\0"s, {}},
        {L"a\0\0"s, {L"a"}},
        {L"a\0bc\0\0"s, {L"a", L"bc"}},
        {L"a\0\0bc\0\0"s, {L"a", L"bc"}},
        {L"\0\0a\0"s, {L"a"}},
        {L"a\0bc"s, {L"a", L"bc"}},  // the last text needs no NUL
    };
    for (const auto& [list, texts] : cases) {
        EXPECT_EQ(split_multi_sz(list), texts) << list.size();
    }
}

// Values 0x00 to 0x3B (0 to 59) have names. 0x3C and every value above it, up to the largest, give
// invalid_rc.
TEST(ConfigretName, NamesTheSixtyResultsAndNothingAbove) {
    const std::pair<platform::ConfigRet, const char*> cases[] = {
        {0x00, "success"},       {0x01, "dflt"},          {0x13, "failure"},
        {0x1A, "buffer_small"},  {0x33, "access_denied"}, {0x3B, "invalid_structure_size"},
        {0x3C, "invalid_rc"},    {0xFFFFFFFF, "invalid_rc"},
    };
    for (const auto& [result, name] : cases) {
        EXPECT_EQ(configret_name(result), name) << result;
    }
}

TEST_F(Discovery, CountsThePresentInterfacesOfTheBoardsClass) {
    list_paths(L"\\\\?\\a\0\\\\?\\b\0\0"s);
    // The wrapper checks that the size query asks for the boards' interface class GUID, then hands
    // the call to the previous stub.
    fake::platform().list_size = [inner = fake::platform().list_size](std::uint32_t& length,
                                                                      const platform::Guid& guid) {
        EXPECT_EQ(std::memcmp(&guid, &guid_devinterface_korvel, sizeof guid), 0);
        return inner(length, guid);
    };
    size_t count = 0;
    EXPECT_EQ(kr_get_device_count(&count), KR_RC_SUCCESS);
    EXPECT_EQ(count, 2u);

    // An empty text between two paths does not count as a board.
    list_paths(L"\\\\?\\a\0\0\\\\?\\b\0\0"s);  // an empty text between the two
    EXPECT_EQ(kr_get_device_count(&count), KR_RC_SUCCESS);
    EXPECT_EQ(count, 2u);

    fake::reset();  // nothing present: only the closing NUL
    EXPECT_EQ(kr_get_device_count(&count), KR_RC_SUCCESS);
    EXPECT_EQ(count, 0u);
}

// Any Configuration Manager failure gives KR_RC_FAILED, both from counting and from opening. The
// count stays at 7, the device stays null, and each call logs its own line naming the failed call.
TEST_F(Discovery, ConfigurationManagerFailuresReturnFailedAndNameTheCall) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string logged;
    };
    const Case cases[] = {
        {"size call refused",
         [] { fake::platform().list_size = [](std::uint32_t&, const platform::Guid&) { return platform::cr_access_denied; }; },
         "Call to " + size_call + " failed with error access_denied" + not_supported},
        {"list grew since its size was asked",
         [] {
             // The size query reports 6 units, but this list needs 13, so the list call fails with
             // buffer_small.
             list_paths(L"\\\\?\\a\0\\\\?\\b\0\0"s);
             fake::platform().list_size = [](std::uint32_t& length, const platform::Guid&) {
                 length = 6;
                 return platform::cr_success;
             };
         },
         "Call to " + list_call + " failed with error buffer_small" + not_supported},
        {"value above the table",
         [] { fake::platform().list = [](const platform::Guid&, wchar_t*, std::uint32_t) { return platform::ConfigRet{0x3C}; }; },
         "Call to " + list_call + " returned invalid value 60" + not_supported},
        {"largest value",
         [] { fake::platform().list_size = [](std::uint32_t&, const platform::Guid&) { return platform::ConfigRet{0xFFFFFFFF}; }; },
         "Call to " + size_call + " returned invalid value 4294967295" + not_supported},
    };
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        fake::reset();
        c.arrange();
        size_t count = 7;
        kr_device* device = nullptr;
        EXPECT_EQ(kr_get_device_count(&count), KR_RC_FAILED) << c.what;
        EXPECT_EQ(count, 7u) << c.what;
        EXPECT_EQ(kr_device_open(0, &device), KR_RC_FAILED) << c.what;
        EXPECT_EQ(device, nullptr) << c.what;
        expected.push_back("[kr_get_device_count] Error: " + generic + ", " + c.logged);
        expected.push_back("[kr_device_open] Error: " + generic + ", " + c.logged);
    }
    EXPECT_EQ(logged_messages(), expected);
}

// A null output is refused before enumeration starts. The size stub fails the test if it is ever
// reached.
TEST_F(Discovery, NullOutputsAreRefusedBeforeAnyEnumeration) {
    fake::platform().list_size = [](std::uint32_t&, const platform::Guid&) {
        ADD_FAILURE() << "enumerated";
        return platform::cr_success;
    };
    EXPECT_EQ(kr_get_device_count(nullptr), KR_RC_NULL_PARAMETER);
    EXPECT_EQ(kr_device_open(0, nullptr), KR_RC_NULL_PARAMETER);
    EXPECT_EQ(logged_messages(),
              (std::vector<std::string>{"[kr_get_device_count] Error: Korvel:-4, Count is null: null_parameter",
                                        "[kr_device_open] Error: Korvel:-4, handle is null: null_parameter"}));
}

// Opening an index at or past the number of boards gives invalid_device and leaves the output
// pointer unchanged, as the 0x77 marker shows. SIZE_MAX is printed in full.
TEST_F(Discovery, IndexBeyondTheBoardsPresentIsInvalidDevice) {
    const std::pair<std::wstring, size_t> cases[] = {
        {L"\0"s, 0}, {L"\\\\?\\a\0\0"s, 1}, {L"\\\\?\\a\0\0"s, SIZE_MAX}};
    std::vector<std::string> expected;
    for (const auto& [list, index] : cases) {
        list_paths(list);
        auto* const untouched = reinterpret_cast<kr_device*>(std::uintptr_t{0x77});
        kr_device* device = untouched;
        EXPECT_EQ(kr_device_open(index, &device), KR_RC_INVALID_DEVICE) << index;
        EXPECT_EQ(device, untouched);
        // A list that is only the closing NUL (size 1) holds no boards, and the others hold one.
        expected.push_back("[kr_device_open] Error: Korvel:-3, Cannot retrieve device at index " +
                           std::to_string(index) + ", only " + (list.size() > 1 ? "1" : "0") +
                           " device(s) found on the system: invalid_device");
    }
    EXPECT_EQ(logged_messages(), expected);
}

// Every open calls CreateFileW again for the path at that index. It asks for read and write
// access, shares read and write, and opens only an existing device. So two opens of index 1 give
// two objects with handles 0x100 and 0x101, and each close releases its own handle.
TEST_F(Discovery, OpensThePathAtTheIndexForSharedReadAndWrite) {
    list_paths(L"\\\\?\\first\0\\\\?\\second\0\0"s);
    std::vector<std::wstring> opened;
    std::uintptr_t next = 0x100;
    fake::platform().create_file = [&](const wchar_t* path, std::uint32_t access, std::uint32_t share,
                                       std::uint32_t disposition, std::uint32_t attributes) {
        EXPECT_EQ(access, platform::generic_read | platform::generic_write);
        EXPECT_EQ(share, platform::file_share_read | platform::file_share_write);
        EXPECT_EQ(disposition, platform::open_existing);
        EXPECT_EQ(attributes, platform::file_attribute_normal);
        opened.emplace_back(path);
        return handle_number(next++);
    };
    std::vector<platform::Handle> closed;
    fake::platform().close = [&](platform::Handle h) {
        closed.push_back(h);
        return true;
    };

    kr_device* one = nullptr;
    kr_device* two = nullptr;
    ASSERT_EQ(kr_device_open(1, &one), KR_RC_SUCCESS);
    ASSERT_EQ(kr_device_open(1, &two), KR_RC_SUCCESS);
    EXPECT_NE(one, two);
    EXPECT_EQ(opened, (std::vector<std::wstring>{L"\\\\?\\second", L"\\\\?\\second"}));
    EXPECT_EQ(kr_device_close(one), KR_RC_SUCCESS);
    EXPECT_EQ(kr_device_close(two), KR_RC_SUCCESS);
    EXPECT_EQ(closed, (std::vector<platform::Handle>{handle_number(0x100), handle_number(0x101)}));
}

// A failed CreateFileW logs its system error, here 2. A null handle is treated as an internal
// error and logged with the path, and the output stays null in both cases.
TEST_F(Discovery, FailedOrNullOpenLeavesTheOutputAndSaysWhy) {
    list_paths(L"\\\\?\\board\0\0"s);
    fake::platform().last_error = [] { return std::uint32_t{2}; };
    kr_device* device = nullptr;
    EXPECT_EQ(kr_device_open(0, &device), KR_RC_FAILED);  // the default fake refuses every path

    fake::platform().create_file = [](auto...) { return platform::Handle{}; };
    EXPECT_EQ(kr_device_open(0, &device), KR_RC_INTERNAL_ERROR);
    EXPECT_EQ(device, nullptr);

    const std::error_code not_found(2, std::system_category());
    EXPECT_EQ(logged_messages(),
              (std::vector<std::string>{
                  "[kr_device_open] Error: " + code_text(not_found) + ", CreateFileW failed: " + not_found.message(),
                  R"([kr_device_open] Error: Korvel:-1, Could not open device. Path was \\?\board: internal_error)"}));
}

// A failed CloseHandle returns KR_RC_FAILED and keeps the object. The same handle 0x42 keeps
// working and is released by the next close that succeeds.
TEST_F(Discovery, FailedCloseLeavesTheBoardOpenAndUsable) {
    list_paths(L"\\\\?\\board\0\0"s);
    fake::platform().create_file = [](auto...) { return handle_number(0x42); };
    kr_device* device = nullptr;
    ASSERT_EQ(kr_device_open(0, &device), KR_RC_SUCCESS);

    fake::platform().close = [](platform::Handle) { return false; };
    fake::platform().last_error = [] { return std::uint32_t{9}; };
    EXPECT_EQ(kr_device_close(device), KR_RC_FAILED);

    fake::platform().io_control = [](platform::Handle h, std::uint32_t, const void*, std::uint32_t, void* out,
                                     std::uint32_t out_length, std::uint32_t*) {
        EXPECT_EQ(h, handle_number(0x42));
        // Zeroing the output gives a zero status word, which reads as success.
        std::memset(out, 0, out_length);
        return true;
    };
    EXPECT_EQ(kr_device_set_id_led_state(device, KR_ID_LED_STATE_ON), KR_RC_SUCCESS);

    platform::Handle closed{};
    fake::platform().close = [&](platform::Handle h) {
        closed = h;
        return true;
    };
    EXPECT_EQ(kr_device_close(device), KR_RC_SUCCESS);
    EXPECT_EQ(closed, handle_number(0x42));

    const std::error_code bad_handle(9, std::system_category());
    EXPECT_EQ(logged_messages(), std::vector<std::string>{"[kr_device_close] Error: " + code_text(bad_handle) +
                                                          ", CloseHandle: " + bad_handle.message()});
}

}  // namespace
}  // namespace korvel::test
