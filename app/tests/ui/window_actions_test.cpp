// The window's controls working the data and the board: toggles, Apply, the Device ID
// stepper and the clock controls.
#include "window_fixture.h"

#include "number_box.h"
#include "stepper.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include <cstring>

using korvel::emulator::BoardState;

TEST_F(WindowTest, AToggleEnablesApplyAndASecondToggleDisablesIt) {
    emulator.add_board();
    open_window();
    struct Toggle {
        QString caption;
        QString off;
        QString on;
    };
    const Toggle toggles[] = {{"LED", "off", "on"}, {"Trigger Polarity", "rising", "falling"},
                              {"Trigger Status", "disabled", "enabled"}};
    for (const auto& [caption, off, on] : toggles) {
        click(button("Toggle", caption));
        EXPECT_TRUE(row(caption).contains(on)) << caption.toStdString();
        EXPECT_TRUE(button("Apply")->isEnabled()) << caption.toStdString();
        click(button("Toggle", caption));
        EXPECT_TRUE(row(caption).contains(off)) << caption.toStdString();
        EXPECT_FALSE(button("Apply")->isEnabled()) << caption.toStdString();
    }
}

TEST_F(WindowTest, ADisabledApplyTakesNoClick) {
    auto board = emulator.add_board();
    open_window();
    const auto requests = board->state().requests.size();

    click(button("Apply"));
    click(button("Apply"), {1, 1});

    EXPECT_EQ(board->state().requests.size(), requests);
}

TEST_F(WindowTest, AClickOnApplysMarginWritesThePendingSettings) {
    auto board = emulator.add_board();
    open_window();
    click(button("Toggle", "LED"));
    click(button("Toggle", "Trigger Polarity"));
    click(button("Toggle", "Trigger Status"));

    click(button("Apply"), {1, 1});

    const BoardState state = board->state();
    EXPECT_EQ(state.id_led_state, 1u);
    EXPECT_EQ(state.trigger_polarity, 1u);
    EXPECT_EQ(state.trigger_status, 1u);
    EXPECT_EQ(error_label()->text(), QString());
    EXPECT_FALSE(button("Apply")->isEnabled());
}

TEST_F(WindowTest, AClickOnUpdateFirmwaresMarginAsksForNoFile) {
    emulator.add_board();
    open_window();

    click(button("Update Firmware"), {1, 1});

    EXPECT_EQ(files_asked, 0);
}

TEST_F(WindowTest, TheStepperDownAtZeroReadsBoardZeroAgain) {
    auto board = emulator.add_board();
    open_window();
    board->modify([](BoardState& state) {
        state.serial = {};
        std::memcpy(state.serial.data(), "KRV-CHANGED", 11);
    });

    step(device_stepper(), -1);

    EXPECT_EQ(row("Device ID"), QStringList({"Device ID", "0"}));
    EXPECT_EQ(row("Serial number"), QStringList({"Serial number", "KRV-CHANGED"}));
}

TEST_F(WindowTest, TheStepperUpToAnIndexWithoutBoardShowsTheFallback) {
    emulator.add_board();
    open_window();
    click(button("Toggle", "LED"));

    step(device_stepper(), 1);

    EXPECT_EQ(row("Device ID"), QStringList({"Device ID", "1"}));
    EXPECT_EQ(row("Device Count"), QStringList({"Device Count", "1"}));
    EXPECT_EQ(row("Serial number"), QStringList({"Serial number", "-"}));
    EXPECT_EQ(row("LED"), QStringList({"LED", "off", "Toggle"}));
    EXPECT_TRUE(radio("External Clock")->isChecked());
    EXPECT_EQ(error_label()->text(), QStringLiteral("Korvel library error. Code invalid_device"));
}

TEST_F(WindowTest, AReleaseAwayFromTheStepperLeavesTheIndexForApply) {
    emulator.add_board();
    open_window();
    Stepper* stepper = device_stepper();

    QTest::mousePress(stepper, Qt::LeftButton, {}, {stepper->width() / 2, 2});
    QTest::mouseRelease(stepper, Qt::LeftButton, {}, {-20, 2});

    EXPECT_EQ(row("Device ID"), QStringList({"Device ID", "1"}));
    EXPECT_EQ(row("Serial number"), QStringList({"Serial number", "KRV-000001"}));
    ASSERT_TRUE(button("Apply")->isEnabled());
    click(button("Apply"));
    EXPECT_EQ(row("Serial number"), QStringList({"Serial number", "-"}));
    EXPECT_EQ(error_label()->text(), QStringLiteral("Korvel library error. Code invalid_device"));
}

TEST_F(WindowTest, HoldingTheStepperRepeatsTheStepAndReadsOnRelease) {
    emulator.add_board();
    open_window();
    Stepper* stepper = device_stepper();

    QTest::mousePress(stepper, Qt::LeftButton, {}, {stepper->width() / 2, 2});
    ASSERT_TRUE(wait_for([&] { return window->data().pending_state.device_index >= 3; }));
    QTest::mouseRelease(stepper, Qt::LeftButton, {}, {stepper->width() / 2, 2});

    EXPECT_GE(window->data().current_state.device_index, 3u);
    EXPECT_EQ(window->data().pending_state.device_index, window->data().current_state.device_index);
}

TEST_F(WindowTest, AnUnreachableInternalClockFrequencyShowsTheError) {
    emulator.add_board();
    open_window();
    click(radio("Internal Clock"));
    NumberBox* box = sample_rate_box();
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, "1");
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_EQ(window->data().pending_state.clock.frequency, 1'000'000);

    click(button("Apply"));

    EXPECT_EQ(error_label()->text(), QStringLiteral("Korvel library error. Code invalid_frequency"));
    EXPECT_TRUE(button("Apply")->isEnabled());
    EXPECT_EQ(window->data().current_state.clock.frequency, 100'000'000);
}

TEST_F(WindowTest, TheClockSourceRadiosShowTheData) {
    emulator.add_board();
    open_window();

    click(radio("Internal Clock"));
    EXPECT_TRUE(radio("Internal Clock")->isChecked());
    EXPECT_FALSE(button("Apply")->isEnabled());

    click(radio("External Clock"));
    EXPECT_FALSE(radio("Internal Clock")->isChecked());
    EXPECT_TRUE(radio("External Clock")->isChecked());
    EXPECT_EQ(window->data().pending_state.clock.source, KR_CLOCK_SOURCE_EXTERNAL);
    EXPECT_EQ(window->data().pending_state.clock.frequency, 100'000'000);
    EXPECT_TRUE(button("Apply")->isEnabled());
}

TEST_F(WindowTest, TheSampleRateStepperStepsOneMegahertz) {
    emulator.add_board();
    open_window();

    step(sample_rate_stepper(), 1);
    EXPECT_EQ(window->data().pending_state.clock.frequency, 101'000'000);
    EXPECT_EQ(sample_rate_box()->text(), QStringLiteral("101"));
    step(sample_rate_stepper(), -1);
    step(sample_rate_stepper(), -1);
    EXPECT_EQ(window->data().pending_state.clock.frequency, 99'000'000);
    EXPECT_EQ(sample_rate_box()->text(), QStringLiteral("99"));
}
