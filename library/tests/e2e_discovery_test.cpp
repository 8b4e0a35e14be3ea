// Counting, opening and closing boards of the emulator through the shared library.
#include <gtest/gtest.h>

#include <korvel.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "emulated_boards.h"
#include "log_reader.h"

namespace korvel::test {
namespace {

// Expected log line for opening a missing index. It quotes the index asked for and the number of
// boards counted.
std::string no_board_at(std::size_t index, std::size_t boards) {
    return "[kr_device_open] Error: Korvel:-3, Cannot retrieve device at index " + std::to_string(index) +
           ", only " + std::to_string(boards) + " device(s) found on the system: invalid_device";
}

TEST_F(EndToEnd, CountsAndOpensWithNoneOneAndTwoBoards) {
    std::vector<std::string> expected;
    // Adds one board per pass, so the count, the opens and the failing open are checked with 0, 1
    // and 2 boards. The serials KRV-1 and KRV-2 show that each index opens the board added in that
    // position.
    for (std::size_t boards = 0; boards <= 2; ++boards) {
        if (boards > 0) {
            emulator::BoardConfig config;
            config.serial = "KRV-" + std::to_string(boards);
            emulator.add_board(config);
        }
        // Starts at 99, so the check shows the count was written, also when it is zero.
        size_t count = 99;
        ASSERT_EQ(kr_get_device_count(&count), KR_RC_SUCCESS);
        EXPECT_EQ(count, boards);
        for (std::size_t index = 0; index < boards; ++index) {
            OpenBoard board(index);
            char serial[33] = {};
            ASSERT_EQ(kr_device_get_serial(board, serial, 32), KR_RC_SUCCESS);
            EXPECT_EQ(std::string(serial), "KRV-" + std::to_string(index + 1));
        }
        // A non-null pointer value that the failed open must leave unchanged in its output.
        auto* const untouched = reinterpret_cast<kr_device*>(std::uintptr_t{0x77});
        kr_device* device = untouched;
        // An index equal to the count is the first missing one, and each pass adds one log line.
        EXPECT_EQ(kr_device_open(boards, &device), KR_RC_INVALID_DEVICE);
        EXPECT_EQ(device, untouched);
        expected.push_back(no_board_at(boards, boards));
    }
    EXPECT_EQ(logged_messages(), expected);
}

TEST_F(EndToEnd, LargestIndexWithOneBoardIsInvalidDevice) {
    emulator.add_board();
    kr_device* device = nullptr;
    // The largest index must be refused like any other missing one, and the message quotes it in
    // full.
    EXPECT_EQ(kr_device_open(SIZE_MAX, &device), KR_RC_INVALID_DEVICE);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(logged_messages(), std::vector<std::string>{no_board_at(SIZE_MAX, 1)});
}

TEST_F(EndToEnd, OneBoardOpenedTwiceGivesTwoHandlesThatCloseApart) {
    emulator.add_board();
    kr_device* first = nullptr;
    ASSERT_EQ(kr_device_open(0, &first), KR_RC_SUCCESS);
    {
        OpenBoard second(0);
        // Opening the same index twice gives two distinct handles. Closing the first leaves the
        // second usable, and the board's identification LED reads as off.
        EXPECT_NE(static_cast<kr_device*>(second), first);
        ASSERT_EQ(kr_device_close(first), KR_RC_SUCCESS);
        kr_id_led_state_t led = KR_ID_LED_STATE_ON;
        EXPECT_EQ(kr_device_get_id_led_state(second, &led), KR_RC_SUCCESS);
        EXPECT_EQ(led, KR_ID_LED_STATE_OFF);
    }
    // No call failed, so no log file may exist.
    EXPECT_FALSE(std::filesystem::exists(log_path()));
}

TEST_F(EndToEnd, NullCountIsRefused) {
    EXPECT_EQ(kr_get_device_count(nullptr), KR_RC_NULL_PARAMETER);
    EXPECT_EQ(logged_messages(),
              std::vector<std::string>{"[kr_get_device_count] Error: Korvel:-4, Count is null: null_parameter"});
}

TEST_F(EndToEnd, ClassFolderOthersMayWriteIsAConfigurationManagerFailure) {
    emulator.add_board();
    namespace fs = std::filesystem;
    // Giving the group write access to the class folder makes the Configuration Manager size call
    // fail with access_denied. The library then reports KR_RC_FAILED and leaves count untouched.
    fs::permissions(emulator.class_folder(), fs::perms::group_write, fs::perm_options::add);
    size_t count = 5;
    kr_device* device = nullptr;
    EXPECT_EQ(kr_get_device_count(&count), KR_RC_FAILED);
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(kr_device_open(0, &device), KR_RC_FAILED);
    // The logged code is a generic not_supported, not the access_denied named in the text.
    const auto generic = std::make_error_code(std::errc::not_supported);
    const std::string failure = code_text(generic) +
                                ", Call to CM_Get_Device_Interface_List_Size( &list_length, &guid, NULL, "
                                "CM_GET_DEVICE_INTERFACE_LIST_PRESENT) failed with error access_denied: " +
                                generic.message();
    EXPECT_EQ(logged_messages(), (std::vector<std::string>{"[kr_get_device_count] Error: " + failure,
                                                           "[kr_device_open] Error: " + failure}));
    // Restores the folder's mode. This line still runs when an EXPECT above fails.
    fs::permissions(emulator.class_folder(), fs::perms::group_write, fs::perm_options::remove);
}

TEST_F(EndToEnd, BoardThatWentAwayFailsItsRequestsAndStillCloses) {
    const auto board = emulator.add_board();
    kr_device* device = nullptr;
    ASSERT_EQ(kr_device_open(0, &device), KR_RC_SUCCESS);
    // Removing the board after the open makes the driver call fail with ENODEV. The output clock
    // stays at 16 zero bytes, and close still succeeds.
    emulator.remove_board(board);
    kr_clock_t clock{};
    EXPECT_EQ(kr_device_get_clock(device, &clock), KR_RC_FAILED);
    EXPECT_EQ(bytes_of(clock), std::vector<std::uint8_t>(16, 0));
    EXPECT_EQ(kr_device_close(device), KR_RC_SUCCESS);
    const std::error_code gone(ENODEV, std::system_category());
    EXPECT_EQ(logged_messages(), std::vector<std::string>{"[kr_device_get_clock] Error: " + code_text(gone) +
                                                          ", DeviceIoControl failed: " + gone.message()});
}

}  // namespace
}  // namespace korvel::test
