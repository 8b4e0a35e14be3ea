// Reading and applying a board against the real library and emulated boards.
#include "board_access.h"

#include "board_requests.h"

#include <emulator.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

using korvel::emulator::BoardConfig;
using korvel::emulator::Emulator;
using korvel::emulator::Faults;

// Copies the emulated board's raw clock bytes into a kr_clock_t. memcpy reads them without
// treating the byte buffer as a kr_clock_t object.
kr_clock_t clock_of(const korvel::emulator::BoardState& state) {
    kr_clock_t clock;
    std::memcpy(&clock, state.clock.data(), sizeof clock);
    return clock;
}

// Every failed read must look like this. Both current and pending are a default DeviceState that
// keeps only the requested index. The library version is "-" and device_count is 1, whatever the
// emulator holds. No update is in progress, and the error slot holds the given text.
void expect_failed_read(const KorvelAppData& data, std::uint64_t index, const char* error) {
    DeviceState fallback;
    fallback.device_index = index;
    EXPECT_FALSE(is_updating(data));
    EXPECT_EQ(data.library_version, "-");
    EXPECT_EQ(data.current_state, fallback);
    EXPECT_EQ(data.pending_state, fallback);
    EXPECT_EQ(data.device_count, 1u);
    EXPECT_EQ(error_text(data), error);
}

// Board 0 is a default board. Board 1 gets its own serial, firmware and raw settings, so the read
// passes only if it really addresses index 1. The driver and library versions are not set here, so
// their expected strings come from the emulator and library as they stand.
TEST(ReadDeviceState, ReadsTheBoardAtTheIndex) {
    Emulator emulator;
    emulator.add_board();
    BoardConfig config;
    config.serial = "KRV-000002";
    config.firmware_version = {3, 0, 1, "3.0.1"};
    auto board = emulator.add_board(config);
    // Raw 1 in these slots must read back as ON and ENABLED. trigger_polarity is left at the
    // board's default and must read back as RISING.
    board->modify([](auto& state) {
        state.id_led_state = 1;
        state.trigger_status = 1;
        const kr_clock_t clock{KR_CLOCK_SOURCE_EXTERNAL, 12'345'678};
        std::memcpy(state.clock.data(), &clock, sizeof clock);
    });

    const KorvelAppData data = read_device_state(1);
    EXPECT_EQ(error_text(data), "");
    EXPECT_FALSE(is_updating(data));
    EXPECT_EQ(data.library_version, "1.0.2");
    EXPECT_EQ(data.device_count, 2u);
    const DeviceState& state = data.current_state;
    EXPECT_EQ(state.driver_version, "1.4.0");
    EXPECT_EQ(state.firmware_version, "3.0.1");
    EXPECT_EQ(state.serial_number, "KRV-000002");
    EXPECT_EQ(state.device_index, 1u);
    EXPECT_EQ(state.id_led_state, KR_ID_LED_STATE_ON);
    EXPECT_EQ(state.trigger_polarity, KR_TRIGGER_POLARITY_RISING);
    EXPECT_EQ(state.trigger_status, KR_TRIGGER_STATUS_ENABLED);
    EXPECT_EQ(state.clock.source, KR_CLOCK_SOURCE_EXTERNAL);
    EXPECT_EQ(state.clock.frequency, 12'345'678);
    // A fresh read copies current into pending, so Apply starts disabled.
    EXPECT_EQ(data.pending_state, data.current_state);

    // Each read has an error slot of its own, so the window refreshes after every read.
    EXPECT_FALSE(same(data, read_device_state(1)));
}

// Only one board exists, so index 7 fails in the library with invalid_device. The fallback still
// carries index 7, so the stepper keeps the number the user chose.
TEST(ReadDeviceState, NoBoardAtTheIndexGivesTheFallback) {
    Emulator emulator;
    emulator.add_board();
    expect_failed_read(read_device_state(7), 7, "Korvel library error. Code invalid_device");
}

// Each pass builds a new emulator and fails exactly one of the seven board reads on board 1 with
// status -9, which is reported as invalid_data. Any single failure must throw away all values read
// so far.
TEST(ReadDeviceState, AFailureAtAnyBoardReadDiscardsEverything) {
    const std::uint32_t reads[] = {request::get_driver_version, request::get_firmware_version, request::get_serial,
                                   request::get_id_led_state,   request::get_trigger_polarity,  request::get_trigger_status,
                                   request::get_clock};
    for (std::uint32_t failing : reads) {
        SCOPED_TRACE(failing);
        Emulator emulator;
        emulator.add_board();
        auto board = emulator.add_board();
        Faults faults;
        faults.status_word[failing] = -9;
        board->set_faults(faults);
        expect_failed_read(read_device_state(1), 1, "Korvel library error. Code invalid_data");
        // No read was repeated and none followed the failure.
        const auto requests = board->state().requests;
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.back(), failing);
        EXPECT_EQ(std::count(requests.begin(), requests.end(), failing), 1);
    }
}

// The two rounds send the same state. The log must grow by exactly four sets per call, in the
// fixed order LED, polarity, status, clock, so an unchanged setting is written again.
TEST(ApplySettings, WritesAllFourSettings) {
    Emulator emulator;
    auto board = emulator.add_board();
    DeviceState state;
    state.id_led_state = KR_ID_LED_STATE_ON;
    state.trigger_polarity = KR_TRIGGER_POLARITY_FALLING;
    state.trigger_status = KR_TRIGGER_STATUS_ENABLED;
    state.clock = {KR_CLOCK_SOURCE_EXTERNAL, 10'000'000};

    for (int round = 0; round < 2; ++round) {  // the second sends what the board holds
        ASSERT_TRUE(apply_settings(state).has_value());
        const auto held = board->state();
        // On the board, ON, FALLING and ENABLED are each stored as raw 1.
        EXPECT_EQ(held.id_led_state, 1u);
        EXPECT_EQ(held.trigger_polarity, 1u);
        EXPECT_EQ(held.trigger_status, 1u);
        EXPECT_EQ(clock_of(held).source, KR_CLOCK_SOURCE_EXTERNAL);
        EXPECT_EQ(clock_of(held).frequency, 10'000'000);
        const std::vector<std::uint32_t> sets = {request::set_id_led_state, request::set_trigger_polarity,
                                                 request::set_trigger_status, request::set_clock};
        ASSERT_GE(held.requests.size(), 4u);
        EXPECT_EQ(std::vector<std::uint32_t>(held.requests.end() - 4, held.requests.end()), sets);
        EXPECT_EQ(held.requests.size(), 4u * (round + 1));
    }
}

// An internal clock of 123 is refused with invalid_frequency only after the other three settings
// are written. The board therefore keeps the new LED, polarity and status but its old clock bytes,
// so a failed apply can leave it partly changed.
TEST(ApplySettings, UnreachableInternalFrequencyFailsAfterTheOtherThree) {
    Emulator emulator;
    auto board = emulator.add_board();
    const kr_clock_t before = clock_of(board->state());
    DeviceState state;
    state.id_led_state = KR_ID_LED_STATE_ON;
    state.trigger_polarity = KR_TRIGGER_POLARITY_FALLING;
    state.trigger_status = KR_TRIGGER_STATUS_ENABLED;
    state.clock = {KR_CLOCK_SOURCE_INTERNAL, 123};

    auto applied = apply_settings(state);
    ASSERT_FALSE(applied.has_value());
    EXPECT_EQ(applied.error().to_string(), "Korvel library error. Code invalid_frequency");
    const auto held = board->state();
    EXPECT_EQ(held.id_led_state, 1u);
    EXPECT_EQ(held.trigger_polarity, 1u);
    EXPECT_EQ(held.trigger_status, 1u);
    EXPECT_EQ(clock_of(held).source, before.source);
    EXPECT_EQ(clock_of(held).frequency, before.frequency);
}

// Status -2 on the polarity write ends apply_settings at once. The log holds only the LED set and
// the failed polarity set; status and clock are never sent.
TEST(ApplySettings, TheFirstFailureStops) {
    Emulator emulator;
    auto board = emulator.add_board();
    Faults faults;
    faults.status_word[request::set_trigger_polarity] = -2;
    board->set_faults(faults);
    auto applied = apply_settings(DeviceState{});
    ASSERT_FALSE(applied.has_value());
    EXPECT_EQ(applied.error().to_string(), "Korvel library error. Code ad9516_communication_failure");
    EXPECT_EQ(board->state().requests,
              (std::vector<std::uint32_t>{request::set_id_led_state, request::set_trigger_polarity}));
}

// No board is added, so index 3 fails with invalid_device before anything is written.
TEST(ApplySettings, NoBoardAtTheIndex) {
    Emulator emulator;
    DeviceState state;
    state.device_index = 3;
    auto applied = apply_settings(state);
    ASSERT_FALSE(applied.has_value());
    EXPECT_EQ(applied.error().to_string(), "Korvel library error. Code invalid_device");
}

}  // namespace
