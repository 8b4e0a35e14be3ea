// Identity, settings and clock-chip registers of an emulated board through the shared library.
#include <gtest/gtest.h>

#include <korvel.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "emulated_boards.h"
#include "log_reader.h"

namespace korvel::test {
namespace {

// Each test adds one emulated board with known versions and serial, then opens the board at index
// 0.
class Board : public EndToEnd {
protected:
    // Members are initialised in declaration order, so the board exists before the device is
    // opened at index 0.
    std::shared_ptr<emulator::Board> board = emulator.add_board(config());
    OpenBoard device{0};

    static emulator::BoardConfig config() {
        emulator::BoardConfig c;
        c.driver_version = {3, 1, 4, "3.1.4-driver"};
        c.firmware_version = {2, 7, 1, "2.7.1"};
        c.serial = "KRV1";
        return c;
    }

    // A fresh Faults replaces any earlier ones, so only this request index answers with the given
    // status word.
    void fault(std::uint32_t request, std::int32_t status) {
        emulator::Faults faults;
        faults.status_word[request] = status;
        board->set_faults(faults);
    }
};

TEST_F(Board, ReadsItsIdentity) {
    kr_version_t driver{};
    kr_version_t firmware{};
    ASSERT_EQ(kr_device_get_driver_version(device, &driver), KR_RC_SUCCESS);
    ASSERT_EQ(kr_device_get_firmware_version(device, &firmware), KR_RC_SUCCESS);
    // The driver version comes back byte for byte the same as the record the emulator holds.
    EXPECT_EQ(bytes_of(driver), bytes_of(board->state().driver_version));
    EXPECT_EQ(std::string(driver.text), "3.1.4-driver");
    EXPECT_EQ(firmware.minor, 7u);
    EXPECT_EQ(std::string(firmware.text), "2.7.1");
}

TEST_F(Board, WritesAndReadsBackEverySetting) {
    // Setting 1 and then 0 shows that each value reaches the board's state and reads back
    // unchanged, not just a leftover default.
    for (const std::uint32_t value : {1u, 0u}) {
        ASSERT_EQ(kr_device_set_id_led_state(device, static_cast<kr_id_led_state_t>(value)), KR_RC_SUCCESS);
        ASSERT_EQ(kr_device_set_trigger_polarity(device, static_cast<kr_trigger_polarity_t>(value)), KR_RC_SUCCESS);
        ASSERT_EQ(kr_device_set_trigger_status(device, static_cast<kr_trigger_status_t>(value)), KR_RC_SUCCESS);
        const auto state = board->state();
        EXPECT_EQ(state.id_led_state, value);
        EXPECT_EQ(state.trigger_polarity, value);
        EXPECT_EQ(state.trigger_status, value);

        kr_id_led_state_t led{};
        kr_trigger_polarity_t polarity{};
        kr_trigger_status_t trigger{};
        ASSERT_EQ(kr_device_get_id_led_state(device, &led), KR_RC_SUCCESS);
        ASSERT_EQ(kr_device_get_trigger_polarity(device, &polarity), KR_RC_SUCCESS);
        ASSERT_EQ(kr_device_get_trigger_status(device, &trigger), KR_RC_SUCCESS);
        EXPECT_EQ(static_cast<std::uint32_t>(led), value);
        EXPECT_EQ(static_cast<std::uint32_t>(polarity), value);
        EXPECT_EQ(static_cast<std::uint32_t>(trigger), value);
    }
}

// The emulated driver refuses trigger status 2 with invalid_data (-9). The library returns that
// status, and the board keeps its earlier value of 0.
TEST_F(Board, ValueTheDriverRefusesComesBackAsItsStatus) {
    kr_trigger_status_t two;
    const std::int32_t raw_two = 2;
    std::memcpy(&two, &raw_two, sizeof two);
    EXPECT_EQ(kr_device_set_trigger_status(device, two), KR_RC_INVALID_DATA);
    EXPECT_EQ(board->state().trigger_status, 0u);
    EXPECT_EQ(logged_messages(), std::vector<std::string>{
                                     "[kr_device_set_trigger_status] Error: Korvel:-9, IOCTL failed: invalid_data"});
}

// The emulator stores the whole 16-byte clock record, gap bytes included. A byte it changes inside
// the gap (byte 5) comes back to the caller.
TEST_F(Board, ClockRecordPassesWholeBothWaysGapIncluded) {
    kr_clock_t sent{};
    sent.source = KR_CLOCK_SOURCE_EXTERNAL;
    sent.frequency = 12'345;
    const std::uint8_t gap[4] = {0xDE, 0xAD, 0xBE, 0xEF};
    std::memcpy(reinterpret_cast<std::uint8_t*>(&sent) + 4, gap, 4);
    ASSERT_EQ(kr_device_set_clock(device, &sent), KR_RC_SUCCESS);
    const auto held = board->state().clock;
    EXPECT_EQ(std::vector<std::uint8_t>(held.begin(), held.end()), bytes_of(sent));

    board->modify([](emulator::BoardState& s) { s.clock[5] = 0x42; });
    kr_clock_t read{};
    ASSERT_EQ(kr_device_get_clock(device, &read), KR_RC_SUCCESS);
    auto expected = bytes_of(sent);
    expected[5] = 0x42;
    EXPECT_EQ(bytes_of(read), expected);
}

// The serial is copied up to the smaller of the caller's size and the board's 32-byte field, with
// no terminator added. Size 3 writes only "KRV", size 0 writes nothing, and size 100 still writes
// only 32 bytes.
TEST_F(Board, SerialIsCopiedWithinTheCallersBound) {
    struct Case {
        std::string serial;
        std::size_t size;
        std::string written;  // the bytes that must change, from the buffer's start
    };
    const Case cases[] = {
        {"KRV1", 32, std::string("KRV1") + std::string(28, '\0')},
        {"KRV1", 3, "KRV"},
        {"KRV1", 0, ""},
        {"KRV1", 100, std::string("KRV1") + std::string(28, '\0')},
        {std::string(32, 'S'), 32, std::string(32, 'S')},
    };
    for (const auto& c : cases) {
        board->modify([&](emulator::BoardState& s) {
            s.serial.fill('\0');
            std::memcpy(s.serial.data(), c.serial.data(), c.serial.size());
        });
        std::array<char, 100> buffer;
        buffer.fill('~');
        ASSERT_EQ(kr_device_get_serial(device, buffer.data(), c.size), KR_RC_SUCCESS) << c.size;
        // Every byte past the written part must still be the '~' fill.
        const std::string expected = c.written + std::string(buffer.size() - c.written.size(), '~');
        EXPECT_EQ(std::string(buffer.data(), buffer.size()), expected) << c.size;
    }
    // Every call sends its request, even the one with size 0.
    EXPECT_EQ(board->state().requests.size(), std::size(cases));
}

TEST_F(Board, ClockChipRegistersAreReachedByteForByte) {
    // Address 0x232 in bytes 0 to 3, the value in byte 4: the emulated driver's layout.
    const std::uint64_t request = 0x232u | (std::uint64_t{0xA5} << 32);
    ASSERT_EQ(kr_device_ad9516_reg_write(device, request), KR_RC_SUCCESS);
    EXPECT_EQ(board->state().ad9516_registers[0x232], 0xA5);

    std::array<std::uint8_t, 3> around{0x11, 0x22, 0x33};
    ASSERT_EQ(kr_device_ad9516_reg_read(device, 0x232, &around[1]), KR_RC_SUCCESS);
    EXPECT_EQ(around, (std::array<std::uint8_t, 3>{0x11, 0xA5, 0x33}));
}

// Request 13 is the clock read and request 0 is the driver version. A status word the library
// never raises, such as 7, is returned as it is, and the output record stays all zeros.
TEST_F(Board, StatusWordTheLibraryNeverRaisesComesBackUnchanged) {
    fault(13, 7);
    kr_clock_t clock{};
    EXPECT_EQ(kr_device_get_clock(device, &clock), 7);
    EXPECT_EQ(bytes_of(clock), std::vector<std::uint8_t>(16, 0));
    fault(0, KR_RC_PLL_NOT_LOCKED);
    kr_version_t version{};
    EXPECT_EQ(kr_device_get_driver_version(device, &version), KR_RC_PLL_NOT_LOCKED);
    EXPECT_EQ(bytes_of(version), std::vector<std::uint8_t>(sizeof version, 0));
    EXPECT_EQ(logged_messages(),
              (std::vector<std::string>{"[kr_device_get_clock] Error: Korvel:7, IOCTL failed: invalid_rc",
                                        "[kr_device_get_driver_version] Error: Korvel:-11, IOCTL failed: "
                                        "pll_not_locked"}));
}

// Request 7 is the LED read. Its system error gives KR_RC_FAILED and leaves the output unchanged.
// Once the faults are cleared, the same open board reads OFF.
TEST_F(Board, FailedSystemCallIsFailedAndTheBoardStaysUsable) {
    emulator::Faults faults;
    faults.system_error[7] = EIO;
    board->set_faults(faults);
    kr_id_led_state_t led = KR_ID_LED_STATE_ON;
    EXPECT_EQ(kr_device_get_id_led_state(device, &led), KR_RC_FAILED);
    EXPECT_EQ(led, KR_ID_LED_STATE_ON);
    board->set_faults({});
    EXPECT_EQ(kr_device_get_id_led_state(device, &led), KR_RC_SUCCESS);
    EXPECT_EQ(led, KR_ID_LED_STATE_OFF);
    const std::error_code io(EIO, std::system_category());
    EXPECT_EQ(logged_messages(), std::vector<std::string>{"[kr_device_get_id_led_state] Error: " + code_text(io) +
                                                          ", DeviceIoControl failed: " + io.message()});
}

TEST_F(Board, ShortAnswerLeavesZerosWhereTheDriverWroteNothing) {
    emulator::Faults faults;
    // A 16-byte reply carries the status and major, minor and patch, so patch reads 4 and the text
    // comes back as zeros.
    faults.reply_bytes[0] = 4 + 12;  // the status word and the three numbers
    board->set_faults(faults);
    kr_version_t version;
    std::memset(&version, 0xFF, sizeof version);
    ASSERT_EQ(kr_device_get_driver_version(device, &version), KR_RC_SUCCESS);
    EXPECT_EQ(version.patch, 4u);
    EXPECT_EQ(std::string(version.text, sizeof version.text), std::string(32, '\0'));
}

}  // namespace
}  // namespace korvel::test
