/*
 * Tests the default device state, the field-by-field equality of DeviceState, the change test
 * same, and the helpers is_updating and error_text.
 */
#include "app_data.h"

#include "sample_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace {

TEST(DeviceState, DefaultIsWhatAFailedReadShows) {
    const DeviceState state;
    EXPECT_EQ(state.driver_version, "-");
    EXPECT_EQ(state.firmware_version, "-");
    EXPECT_EQ(state.serial_number, "-");
    EXPECT_EQ(state.clock.source, KR_CLOCK_SOURCE_EXTERNAL);
    EXPECT_EQ(state.clock.frequency, 50'000'000);
    EXPECT_EQ(state.device_index, 0u);
    EXPECT_EQ(state.id_led_state, KR_ID_LED_STATE_OFF);
    EXPECT_EQ(state.trigger_polarity, KR_TRIGGER_POLARITY_RISING);
    EXPECT_EQ(state.trigger_status, KR_TRIGGER_STATUS_DISABLED);
}

TEST(DeviceState, EveryFieldCountsButTheClockAlignmentBytes) {
    // The serial edit appends a NUL byte, so equality must compare strings by their full length,
    // not up to the first NUL.
    const std::function<void(DeviceState&)> edits[] = {
        [](DeviceState& s) { s.driver_version += "x"; },
        [](DeviceState& s) { s.firmware_version = ""; },
        [](DeviceState& s) { s.serial_number = std::string("-\0", 2); },
        [](DeviceState& s) { s.clock.source = KR_CLOCK_SOURCE_INTERNAL; },
        [](DeviceState& s) { s.clock.frequency += 1; },
        [](DeviceState& s) { s.device_index = 1; },
        [](DeviceState& s) { s.id_led_state = KR_ID_LED_STATE_ON; },
        [](DeviceState& s) { s.trigger_polarity = KR_TRIGGER_POLARITY_FALLING; },
        [](DeviceState& s) { s.trigger_status = KR_TRIGGER_STATUS_ENABLED; },
    };
    for (std::size_t i = 0; i < std::size(edits); ++i) {
        DeviceState edited;
        edits[i](edited);
        EXPECT_NE(edited, DeviceState{}) << "edit " << i;
    }
    // Equality ignores bytes 4 to 7 of clock: filling them with 0xAB still compares equal to a
    // default state.
    DeviceState padded;
    std::memset(reinterpret_cast<unsigned char*>(&padded.clock) + 4, 0xAB, 4);
    EXPECT_EQ(padded, DeviceState{});
}

TEST(ChangeTest, ACopyIsUnchanged) {
    const KorvelAppData data = sample_data();
    const KorvelAppData copy = data;
    EXPECT_TRUE(same(data, copy));
}

TEST(ChangeTest, FindsEachChange) {
    const std::function<void(KorvelAppData&)> edits[] = {
        [](KorvelAppData& d) { d.device_count = 2; },
        [](KorvelAppData& d) { d.library_version = "1.0.3"; },
        [](KorvelAppData& d) { d.update_state = Updating{0.0}; },
        [](KorvelAppData& d) { d.current_state.serial_number = "other"; },
        [](KorvelAppData& d) { d.pending_state.device_index = 3; },
        // A new slot is a change even when both hold nothing.
        [](KorvelAppData& d) { d.error = make_error_slot(); },
    };
    for (std::size_t i = 0; i < std::size(edits); ++i) {
        // Each edit starts from a fresh sample, so a failure names the one edit that same missed.
        const KorvelAppData before = sample_data();
        KorvelAppData after = before;
        edits[i](after);
        EXPECT_FALSE(same(before, after)) << "edit " << i;
    }
}

// same compares the progress bits, not the value: 0.0 and -0.0 are equal under == yet differ here,
// and two NaNs with the same bits count as the same though NaN != NaN.
TEST(ChangeTest, ComparesProgressByBitPattern) {
    KorvelAppData a = sample_data();
    KorvelAppData b = a;
    a.update_state = Updating{0.0};
    b.update_state = Updating{-0.0};
    EXPECT_FALSE(same(a, b));
    b.update_state = Updating{0.0};
    EXPECT_TRUE(same(a, b));
    a.update_state = b.update_state = Updating{std::nan("")};
    EXPECT_TRUE(same(a, b));
}

// The sample data is not updating; an Updating state, here at half way, is.
TEST(IsUpdating, FollowsTheUpdateState) {
    KorvelAppData data = sample_data();
    EXPECT_FALSE(is_updating(data));
    data.update_state = Updating{0.5};
    EXPECT_TRUE(is_updating(data));
}

TEST(ErrorText, EmptyForAnEmptySlotOtherwiseTheErrorsText) {
    KorvelAppData data = sample_data();
    EXPECT_EQ(error_text(data), "");
    // A library error code in the slot gives its text, while the empty slot gives the empty text.
    data.error = make_error_slot(kr::make_error(-13));
    EXPECT_EQ(error_text(data), "Korvel library error. Code invalid_frequency");
}

}  // namespace
