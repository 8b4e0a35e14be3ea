// The binding against the real library and an emulated board.
#include "kr.h"

#include "board_access.h"

#include <emulator.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using korvel::emulator::BoardConfig;
using korvel::emulator::BoardState;
using korvel::emulator::Emulator;

// Compares the whole version text, so the test fails against any other release of the linked
// library.
TEST(Binding, LibraryVersion) {
    EXPECT_EQ(kr::get_library_version(), "1.0.2");
}

// The emulator exists but holds no board, so index 0 names no device. The error text carries the
// library's code by name.
TEST(Binding, OpeningAMissingBoardFailsWithInvalidDevice) {
    Emulator emulator;
    auto device = kr::device_open(0);
    ASSERT_FALSE(device.has_value());
    EXPECT_EQ(device.error().to_string(), "Korvel library error. Code invalid_device");
}

// Three serials cover how the field is read. The 32-character one fills the field with no NUL
// after it, "KRV-7" ends at a NUL, and the empty serial is a NUL in the first byte. Each row gets
// a fresh emulator, so its board is the only one at index 0.
TEST(Binding, SerialTextsUpToTheNulOrTheFieldsEnd) {
    const std::string full(32, 'S');
    for (const std::string& serial : {full, std::string("KRV-7"), std::string()}) {
        Emulator emulator;
        BoardConfig config;
        config.serial = serial;
        emulator.add_board(config);
        auto device = kr::device_open(0);
        ASSERT_TRUE(device.has_value());
        EXPECT_EQ(kr::device_get_serial(*device), serial);
    }
}

// An empty firmware text reads back as empty, not as an error. The driver version, left at the
// board's default, still comes through.
TEST(Binding, EmptyVersionTextIsNoFailure) {
    Emulator emulator;
    BoardConfig config;
    config.firmware_version.text = "";
    emulator.add_board(config);
    auto device = kr::device_open(0);
    ASSERT_TRUE(device.has_value());
    EXPECT_EQ(kr::device_get_firmware_version(*device), "");
    EXPECT_EQ(kr::device_get_driver_version(*device), "1.4.0");
}

// The serial is zeroed before the copy, so the four bytes are followed by NULs, and 0xff can never
// appear in UTF-8. read_device_state keeps the error text and shows "-" as the serial.
TEST(Binding, NonUtf8SerialFailsTheRead) {
    Emulator emulator;
    auto board = emulator.add_board();
    board->modify([](BoardState& state) {
        state.serial = {};
        std::memcpy(state.serial.data(), "KRV\xff", 4);
    });
    const KorvelAppData data = read_device_state(0);
    EXPECT_EQ(error_text(data), "C string contained non-utf8 bytes");
    EXPECT_EQ(data.current_state.serial_number, "-");
}

// Each row is copied into a zeroed 32-byte field, so the text ends at the first NUL. The valid
// rows include the highest three-byte and four-byte code points. The invalid rows cover stray
// bytes, overlong forms, a surrogate, a value above U+10FFFF, and a sequence cut short by the NUL
// or by an ASCII byte.
TEST(TextFromField, AcceptsUtf8Only) {
    const std::pair<std::string, bool> rows[] = {
        {"plain", true},
        {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", true},  // é € 😀
        {"\xef\xbf\xbf", true},                          // U+FFFF
        {"\xf4\x8f\xbf\xbf", true},                      // U+10FFFF
        {"\xff", false},
        {"\x80", false},
        {"\xc0\x80", false},          // overlong NUL
        {"\xe0\x80\xaf", false},      // overlong '/'
        {"\xed\xa0\x80", false},      // surrogate
        {"\xf4\x90\x80\x80", false},  // above U+10FFFF
        {"\xe2\x82", false},          // cut short
        {"\xe2\x82" "A", false},
    };
    for (const auto& [bytes, valid] : rows) {
        char field[32] = {};
        std::memcpy(field, bytes.data(), bytes.size());
        auto text = kr::text_from_field(field);
        ASSERT_EQ(text.has_value(), valid) << bytes;
        if (valid) {
            EXPECT_EQ(*text, bytes);
        } else {
            EXPECT_EQ(text.error().to_string(), "C string contained non-utf8 bytes");
        }
    }
}

TEST(TwoValuedSettings, DisplayTexts) {
    EXPECT_EQ(kr::display_text(KR_ID_LED_STATE_OFF), "off");
    EXPECT_EQ(kr::display_text(KR_ID_LED_STATE_ON), "on");
    EXPECT_EQ(kr::display_text(KR_TRIGGER_POLARITY_RISING), "rising");
    EXPECT_EQ(kr::display_text(KR_TRIGGER_POLARITY_FALLING), "falling");
    EXPECT_EQ(kr::display_text(KR_TRIGGER_STATUS_DISABLED), "disabled");
    EXPECT_EQ(kr::display_text(KR_TRIGGER_STATUS_ENABLED), "enabled");
}

// Each row writes a value outside the two allowed ones: 2 for the LED, trigger status and clock
// source, and the top bit for polarity. The read must fail with InvalidSettingValue naming that
// field, and current_state must stay at its default rather than be partly filled.
TEST(TwoValuedSettings, AnotherValueFromTheBoardFailsTheRead) {
    const std::pair<const char*, void (*)(BoardState&)> rows[] = {
        {"id_led_state", [](BoardState& s) { s.id_led_state = 2; }},
        {"trigger_polarity", [](BoardState& s) { s.trigger_polarity = 0x80000000u; }},
        {"trigger_status", [](BoardState& s) { s.trigger_status = 2; }},
        {"clock source", [](BoardState& s) { s.clock[0] = 2; }},
    };
    for (const auto& [field, corrupt] : rows) {
        Emulator emulator;
        emulator.add_board()->modify(corrupt);
        const KorvelAppData data = read_device_state(0);
        ASSERT_TRUE(data.error && data.error->has_value()) << field;
        const auto* cause = std::get_if<kr::InvalidSettingValue>(&(*data.error)->cause());
        ASSERT_NE(cause, nullptr) << field;
        EXPECT_EQ(cause->field, field);
        EXPECT_EQ(data.current_state, DeviceState{});
    }
}

}  // namespace
