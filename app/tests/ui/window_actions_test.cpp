// The window's controls working the data and the board: toggles, Apply, the Device ID
// stepper and the clock controls, and the errors they show.
#include "window_fixture.h"

#include "../board_requests.h"
#include "number_box.h"
#include "stepper.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QTest>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

using korvel::emulator::BoardState;

namespace {

// Once the layout has followed the text.
void settle_layout() { QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest); }

// Whether the part of the label that shows on screen, inside its parents and the window,
// holds its text as the label lays it out.
testing::AssertionResult shows_whole_text(const QWidget& window, const QLabel& label) {
    // Layout requests are sent first, so the label's geometry matches its current text. Without
    // this, a text that was just set would be measured against the label's old size.
    settle_layout();
    const QRect contents = label.contentsRect();
    // Starts from the label's contents rectangle in window coordinates. Each ancestor's rectangle
    // then clips it, so any part cut off by a parent or by the window edge does not count as
    // shown.
    QRect shown(label.mapTo(&window, contents.topLeft()), contents.size());
    for (const QWidget* outer = label.parentWidget(); outer != nullptr; outer = outer->parentWidget()) {
        shown &= QRect(outer->mapTo(&window, QPoint(0, 0)), outer->size());
    }
    // The text is measured the way the label lays it out. With word wrap the width is held to the
    // contents width and the height grows; without it, one line may come out wider than the room.
    const int flags = label.wordWrap() ? Qt::TextWordWrap : 0;
    // A height far larger than any window, so only the width constrains the measured layout.
    const QRect room(0, 0, contents.width(), std::numeric_limits<int>::max() / 2);
    const QSize needed = label.fontMetrics().boundingRect(room, flags, label.text()).size();
    // Both directions must fit. For example, a text that needs 380x34 fails in a shown area of
    // 380x17.
    if (needed.width() <= shown.width() && needed.height() <= shown.height()) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "the text needs " << needed.width() << "x" << needed.height()
                                       << ", the label shows " << shown.width() << "x" << shown.height();
}

}  // namespace

// Apply is enabled exactly when a setting is pending. The second toggle restores the board's
// value, so nothing is pending any more.
TEST_F(WindowTest, AToggleEnablesApplyAndASecondToggleDisablesIt) {
    emulator.add_board();
    open_window();
    struct Toggle {
        QString caption;
        QString off;
        QString on;
    };
    // Each caption with its off and on texts. The first click is expected to show the on text, so
    // the board starts with every one of these off.
    const Toggle toggles[] = {{"LED", "off", "on"}, {"Trigger Polarity", "rising", "falling"},
                              {"Trigger Status", "disabled", "enabled"}};
    // Each row is toggled back before the next, so the Apply check reflects one pending change at
    // a time.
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
    // The number of requests the board has received so far, once the window is open.
    const auto requests = board->state().requests.size();

    click(button("Apply"));
    // Clicked at the centre and at the margin point (1, 1); neither click may send a request while
    // Apply is disabled.
    click(button("Apply"), {1, 1});

    EXPECT_EQ(board->state().requests.size(), requests);
}

TEST_F(WindowTest, AClickOnApplysMarginWritesThePendingSettings) {
    auto board = emulator.add_board();
    open_window();
    click(button("Toggle", "LED"));
    click(button("Toggle", "Trigger Polarity"));
    click(button("Toggle", "Trigger Status"));

    // A click at (1, 1), on the margin, still counts as a click on Apply and writes all three
    // pending settings.
    click(button("Apply"), {1, 1});

    const BoardState state = board->state();
    // Each setting that was toggled on reads 1 on the board.
    EXPECT_EQ(state.id_led_state, 1u);
    EXPECT_EQ(state.trigger_polarity, 1u);
    EXPECT_EQ(state.trigger_status, 1u);
    EXPECT_EQ(error_label()->text(), QString());
    // After the write the pending settings equal the board's, so Apply turns off again.
    EXPECT_FALSE(button("Apply")->isEnabled());
}

TEST_F(WindowTest, AClickOnUpdateFirmwaresMarginAsksForNoFile) {
    emulator.add_board();
    open_window();

    // The margin of Update Firmware takes no click, so the file chooser is never called.
    click(button("Update Firmware"), {1, 1});

    EXPECT_EQ(files_asked, 0);
}

TEST_F(WindowTest, TheStepperDownAtZeroReadsBoardZeroAgain) {
    auto board = emulator.add_board();
    open_window();
    // The serial is changed behind the window's back, so only a new read can show it.
    board->modify([](BoardState& state) {
        state.serial = {};
        // The array is zeroed first, so the 11 copied characters end with a zero.
        std::memcpy(state.serial.data(), "KRV-CHANGED", 11);
    });

    // A step down from index 0 leaves the index at 0, yet it still reads the board again, and the
    // changed serial appears.
    step(device_stepper(), -1);

    EXPECT_EQ(row("Device ID"), QStringList({"Device ID", "0"}));
    EXPECT_EQ(row("Serial number"), QStringList({"Serial number", "KRV-CHANGED"}));
}

TEST_F(WindowTest, TheStepperUpToAnIndexWithoutBoardShowsTheFallback) {
    emulator.add_board();
    open_window();
    // A pending LED change that the next read must discard.
    click(button("Toggle", "LED"));

    // There is only one board, so index 1 has none behind it.
    step(device_stepper(), 1);

    EXPECT_EQ(row("Device ID"), QStringList({"Device ID", "1"}));
    EXPECT_EQ(row("Device Count"), QStringList({"Device Count", "1"}));
    EXPECT_EQ(row("Serial number"), QStringList({"Serial number", "-"}));
    // The fallback shows the LED off even though it was toggled on as a pending change.
    EXPECT_EQ(row("LED"), QStringList({"LED", "off", "Toggle"}));
    EXPECT_TRUE(radio("External Clock")->isChecked());
    EXPECT_EQ(error_label()->text(), QStringLiteral("Korvel library error. Code invalid_device"));
}

TEST_F(WindowTest, AReleaseAwayFromTheStepperLeavesTheIndexForApply) {
    emulator.add_board();
    open_window();
    Stepper* stepper = device_stepper();

    // Pressed near the top, on the +1 arrow. The release at x -20 is outside the stepper.
    QTest::mousePress(stepper, Qt::LeftButton, {}, {stepper->width() / 2, 2});
    QTest::mouseRelease(stepper, Qt::LeftButton, {}, {-20, 2});

    // The index has stepped to 1, but the board was not read: board 0's serial still shows.
    EXPECT_EQ(row("Device ID"), QStringList({"Device ID", "1"}));
    EXPECT_EQ(row("Serial number"), QStringList({"Serial number", "KRV-000001"}));
    // The new index is pending, so Apply is enabled. Applying it reads index 1, where no board
    // exists.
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
    // Holding the arrow repeats the step until the pending index reaches at least 3.
    ASSERT_TRUE(wait_for([&] { return window->data().pending_state.device_index >= 3; }));
    QTest::mouseRelease(stepper, Qt::LeftButton, {}, {stepper->width() / 2, 2});

    // The release reads the board at the index reached, which makes the current index match the
    // pending one.
    EXPECT_GE(window->data().current_state.device_index, 3u);
    EXPECT_EQ(window->data().pending_state.device_index, window->data().current_state.device_index);
}

TEST_F(WindowTest, AnUnreachableInternalClockFrequencyShowsTheError) {
    emulator.add_board();
    open_window();
    // Clicking Internal Clock leaves nothing pending, as the radio test below shows, so the rate
    // typed next is the only change.
    click(radio("Internal Clock"));
    NumberBox* box = sample_rate_box();
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, "1");
    QTest::keyClick(box, Qt::Key_Return);
    // The box takes megahertz, so "1" becomes 1,000,000 Hz.
    ASSERT_EQ(window->data().pending_state.clock.frequency, 1'000'000);

    click(button("Apply"));

    EXPECT_EQ(error_label()->text(), QStringLiteral("Korvel library error. Code invalid_frequency"));
    settle_layout();
    // The contents width must be at least as wide as the text's single-line advance.
    EXPECT_GE(error_label()->contentsRect().width(), error_label()->fontMetrics().horizontalAdvance(error_label()->text()))
        << "a message that fits beside Apply takes one line";
    // The failed write leaves the setting pending, so Apply stays enabled and the current
    // frequency is still 100 MHz.
    EXPECT_TRUE(button("Apply")->isEnabled());
    EXPECT_EQ(window->data().current_state.clock.frequency, 100'000'000);
}

TEST_F(WindowTest, TheClockSourceRadiosShowTheData) {
    emulator.add_board();
    open_window();

    click(radio("Internal Clock"));
    EXPECT_TRUE(radio("Internal Clock")->isChecked());
    // Apply stays disabled, so the source clicked here already matches the board's.
    EXPECT_FALSE(button("Apply")->isEnabled());

    click(radio("External Clock"));
    EXPECT_FALSE(radio("Internal Clock")->isChecked());
    EXPECT_TRUE(radio("External Clock")->isChecked());
    // Switching to External Clock makes the change pending and keeps the 100 MHz rate.
    EXPECT_EQ(window->data().pending_state.clock.source, KR_CLOCK_SOURCE_EXTERNAL);
    EXPECT_EQ(window->data().pending_state.clock.frequency, 100'000'000);
    EXPECT_TRUE(button("Apply")->isEnabled());
}

TEST_F(WindowTest, TheSampleRateStepperStepsOneMegahertz) {
    emulator.add_board();
    open_window();

    step(sample_rate_stepper(), 1);
    // Each step changes the rate by 1 MHz: 100 goes to 101, then two steps down reach 99. The box
    // shows the rate in MHz.
    EXPECT_EQ(window->data().pending_state.clock.frequency, 101'000'000);
    EXPECT_EQ(sample_rate_box()->text(), QStringLiteral("101"));
    step(sample_rate_stepper(), -1);
    step(sample_rate_stepper(), -1);
    EXPECT_EQ(window->data().pending_state.clock.frequency, 99'000'000);
    EXPECT_EQ(sample_rate_box()->text(), QStringLiteral("99"));
}

TEST_F(WindowTest, TheLongestErrorsShowWholeAtTheDefaultSize) {
    auto board = emulator.add_board();
    korvel::emulator::Faults faults;
    // The LED write is made to fail, which yields the longest library error message.
    faults.status_word[request::set_id_led_state] = -2;
    board->set_faults(faults);
    open_window();
    ASSERT_EQ(window->size(), QSize(400, 400));

    click(button("Toggle", "LED"));
    click(button("Apply"));
    ASSERT_EQ(error_label()->text(), QStringLiteral("Korvel library error. Code ad9516_communication_failure"));
    EXPECT_TRUE(shows_whole_text(*window, *error_label()));

    // Sparse: nothing of it is written.
    const auto huge = files / "huge.bin";
    // An empty file is created first, because `resize_file` needs an existing file.
    std::ofstream(huge).close();
    // 1 << 31 is 2147483648 bytes, one more than the 2147483647 the message allows.
    std::filesystem::resize_file(huge, std::uint64_t{1} << 31);
    chosen_file = QString::fromStdString(huge.string());
    click(button("Update Firmware"));
    // The update ends on its own once the size check rejects the image.
    ASSERT_TRUE(wait_for([&] { return !is_updating(window->data()); }));
    ASSERT_EQ(error_label()->text(),
              QStringLiteral("The firmware image of 2147483648 bytes is too large: at most 2147483647 bytes fit"));
    EXPECT_TRUE(shows_whole_text(*window, *error_label()));
}
