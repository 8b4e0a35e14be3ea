/*
 * Tests the window's control actions on a KorvelAppData that each action changes in place. The
 * toggles flip one pending setting, Apply writes or reloads, and the device index binding drives
 * the reloads. The toggles run on sample_data. The other actions run on data from
 * read_device_state against two emulated boards. apply_disabled_if turns false once pending
 * differs from current and true again when they match.
 */
#include "control_actions.h"

#include "bindings.h"
#include "board_access.h"
#include "board_requests.h"
#include "kr.h"
#include "sample_data.h"

#include <emulator.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using korvel::emulator::Emulator;

// Each row pairs a toggle with a reader for the field it flips. From sample_data's 0, one toggle
// gives 1 and a second gives 0 again. current_state never moves, and Apply is enabled only in
// between.
TEST(Toggles, FlipOnePendingSettingAndEnableApply) {
    using Field = std::uint32_t (*)(const DeviceState&);
    const std::pair<void (*)(KorvelAppData&), Field> rows[] = {
        {on_id_led_toggle, [](const DeviceState& s) -> std::uint32_t { return s.id_led_state; }},
        {on_trigger_polarity_toggle, [](const DeviceState& s) -> std::uint32_t { return s.trigger_polarity; }},
        {on_trigger_status_toggle, [](const DeviceState& s) -> std::uint32_t { return s.trigger_status; }},
    };
    for (const auto& [toggle, field] : rows) {
        KorvelAppData data = sample_data();
        ASSERT_TRUE(apply_disabled_if(data));
        toggle(data);
        EXPECT_EQ(field(data.pending_state), 1u);
        EXPECT_EQ(data.current_state, sample_data().current_state);
        EXPECT_FALSE(apply_disabled_if(data));
        toggle(data);
        EXPECT_EQ(field(data.pending_state), 0u);
        EXPECT_TRUE(apply_disabled_if(data));
    }
    KorvelAppData data = sample_data();
    on_id_led_toggle(data);
    // display_text shows the toggled LED value 1 as "on".
    EXPECT_EQ(kr::display_text(data.pending_state.id_led_state), "on");
}

// Every test gets a new emulator with boards at indices 0 and 1, added before the test body runs.
class ActionsOnBoards : public testing::Test {
protected:
    Emulator emulator;
    std::shared_ptr<korvel::emulator::Board> board0 = emulator.add_board();
    std::shared_ptr<korvel::emulator::Board> board1 = emulator.add_board();
};

// Reports whether any of the four set requests reached the board, so a test can prove nothing was
// written.
bool any_set(const korvel::emulator::Board& board) {
    const auto requests = board.state().requests;
    return std::any_of(requests.begin(), requests.end(), [](std::uint32_t r) {
        return r == request::set_id_led_state || r == request::set_trigger_polarity ||
               r == request::set_trigger_status || r == request::set_clock;
    });
}

// A stale error is planted first. A successful apply must replace the slot with a new, empty one
// and copy pending into current. The board must then match a fresh read.
TEST_F(ActionsOnBoards, ApplyWritesTheBoardAndClearsTheError) {
    KorvelAppData data = read_device_state(0);
    data.error = make_error_slot(kr::make_error(-5));
    on_trigger_status_toggle(data);
    data.pending_state.clock = {KR_CLOCK_SOURCE_EXTERNAL, 20'000'000};
    const ErrorSlot old_slot = data.error;

    on_apply_clicked(data);
    EXPECT_EQ(error_text(data), "");
    EXPECT_NE(data.error, old_slot);
    EXPECT_EQ(data.current_state, data.pending_state);
    EXPECT_TRUE(apply_disabled_if(data));
    EXPECT_EQ(board0->state().trigger_status, 1u);
    EXPECT_EQ(read_device_state(0).current_state, data.current_state);
}

// The internal clock 123 fails last, after the LED write has reached board 0. current_state keeps
// the old read, so Apply stays enabled and the user can try again.
TEST_F(ActionsOnBoards, FailedApplyKeepsTheCurrentStateAndApplyEnabled) {
    KorvelAppData data = read_device_state(0);
    on_id_led_toggle(data);
    data.pending_state.clock = {KR_CLOCK_SOURCE_INTERNAL, 123};
    const DeviceState current = data.current_state;

    on_apply_clicked(data);
    EXPECT_EQ(error_text(data), "Korvel library error. Code invalid_frequency");
    EXPECT_EQ(data.current_state, current);
    EXPECT_FALSE(apply_disabled_if(data));
    EXPECT_EQ(board0->state().id_led_state, 1u);
}

// When the pending index differs from the shown one, Apply reads board 1 instead of writing. The
// LED toggle is lost, and neither board receives a set request.
TEST_F(ActionsOnBoards, ApplyForAnotherIndexLoadsThatBoardInstead) {
    KorvelAppData data = read_device_state(0);
    on_id_led_toggle(data);
    device_index_binding::put(data, 1.0);

    on_apply_clicked(data);
    EXPECT_EQ(data.current_state.device_index, 1u);
    EXPECT_EQ(data.pending_state, data.current_state);
    EXPECT_EQ(data.pending_state.id_led_state, KR_ID_LED_STATE_OFF) << "the toggle is dropped";
    EXPECT_FALSE(any_set(*board0));
    EXPECT_FALSE(any_set(*board1));
}

// From index 0, putting get minus 1.0 must still leave index 0, so the reload reads board 0
// without error. Index 2 then fails with two boards present: count 1, serial "-", and pending
// keeps 2.
TEST_F(ActionsOnBoards, StepperReloadsThePendingIndex) {
    KorvelAppData data = read_device_state(0);
    device_index_binding::put(data, device_index_binding::get(data) - 1.0);
    reload_on_click(data);
    EXPECT_EQ(data.current_state.device_index, 0u);
    EXPECT_EQ(error_text(data), "");

    device_index_binding::put(data, 2.0);
    reload_on_click(data);
    EXPECT_EQ(data.device_count, 1u);
    EXPECT_EQ(data.current_state.serial_number, "-");
    EXPECT_EQ(data.pending_state.device_index, 2u);
    EXPECT_EQ(error_text(data), "Korvel library error. Code invalid_device");
}

// A reload in the middle of an update reads the new index but keeps Updating at 0.25, so the
// progress shown is not lost.
TEST_F(ActionsOnBoards, ReloadDuringAnUpdateKeepsTheUpdateState) {
    KorvelAppData data = read_device_state(0);
    data.update_state = Updating{0.25};
    data.pending_state.device_index = 1;
    reload_on_click(data);
    EXPECT_EQ(data.current_state.device_index, 1u);
    ASSERT_TRUE(is_updating(data));
    EXPECT_EQ(std::get<Updating>(data.update_state).progress, 0.25);
}

}  // namespace
