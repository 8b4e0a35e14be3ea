// What the window shows when it opens, and how assistive technology reaches it.
#include "window_fixture.h"

#include "fraction_bar.h"
#include "number_box.h"
#include "spinner.h"
#include "stepper.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLabel>
#include <QTest>

#include <set>
#include <utility>

namespace {

// A row's caption and the texts the row should show.
struct RowTexts {
    QString caption;
    QStringList texts;
};

}  // namespace

TEST_F(WindowTest, StartWithoutBoardShowsTheFallbackAndTheError) {
    open_window();

    // With no board, the window opens with the fallback data: index 0, a count of 1, "-" for each
    // version and the serial, and the invalid_device error.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("KorvelApp - 1.0.2"));
    EXPECT_EQ(window->size(), QSize(400, 400));
    // The Trigger rows hold two labels with the caption's text; `row` lists both.
    const RowTexts rows[] = {
        {"Device ID", {"Device ID", "0"}},
        {"Device Count", {"Device Count", "1"}},
        {"Library version", {"Library version", "-"}},
        {"Driver version", {"Driver version", "-"}},
        {"Firmware version", {"Firmware version", "-"}},
        {"Serial number", {"Serial number", "-"}},
        {"LED", {"LED", "off", "Toggle"}},
        {"Trigger Polarity", {"Trigger Polarity", "Trigger Polarity", "rising", "Toggle"}},
        {"Trigger Status", {"Trigger Status", "Trigger Status", "disabled", "Toggle"}},
        {"Update", {"Update", "Update Firmware"}},
    };
    for (const auto& [caption, texts] : rows) {
        EXPECT_EQ(row(caption), texts) << caption.toStdString();
    }
    EXPECT_FALSE(radio("Internal Clock")->isChecked());
    EXPECT_TRUE(radio("External Clock")->isChecked());
    EXPECT_EQ(sample_rate_box()->text(), QStringLiteral("50"));
    EXPECT_EQ(error_label()->text(), QStringLiteral("Korvel library error. Code invalid_device"));
    EXPECT_FALSE(button("Apply")->isEnabled());
    // With no update running, the spinner and the progress bar are hidden.
    EXPECT_FALSE(visible(window->findChild<Spinner*>()));
    EXPECT_FALSE(visible(window->findChild<FractionBar*>()));
}

TEST_F(WindowTest, StartWithBoardsShowsBoardZero) {
    // Board 0 carries its own firmware version and serial, so its values, not board 1's, must
    // appear.
    emulator.add_board({.firmware_version = {3, 2, 1, "3.2.1"}, .serial = "KRV-000042"});
    emulator.add_board();
    open_window();

    EXPECT_EQ(row("Device Count"), QStringList({"Device Count", "2"}));
    EXPECT_EQ(row("Library version"), QStringList({"Library version", "1.0.2"}));
    EXPECT_EQ(row("Driver version"), QStringList({"Driver version", "1.4.0"}));
    EXPECT_EQ(row("Firmware version"), QStringList({"Firmware version", "3.2.1"}));
    EXPECT_EQ(row("Serial number"), QStringList({"Serial number", "KRV-000042"}));
    // No error: the bottom row keeps its place with an empty text.
    EXPECT_EQ(error_label()->text(), QString());
    // Even with an empty text, the error box stays visible and keeps a height above zero.
    EXPECT_TRUE(visible(error_label()));
    EXPECT_GT(window->findChild<QWidget*>(QStringLiteral("errorBox"))->height(), 0);
}

namespace {

using Control = std::pair<QAccessible::Role, QString>;

// Walks the accessibility tree depth first and skips invisible nodes along with their subtrees. It
// records role and name only for control roles, but recurses into every visible child, so controls
// inside containers count. A multiset keeps duplicates, so the three Toggle buttons must appear
// three times.
void collect_controls(QAccessibleInterface* node, std::multiset<Control>& controls) {
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        if (child == nullptr || child->state().invisible) {
            continue;
        }
        switch (child->role()) {
        case QAccessible::SpinBox:
        case QAccessible::Button:
        case QAccessible::RadioButton:
        case QAccessible::EditableText:
        case QAccessible::ProgressBar:
        case QAccessible::Animation:
            controls.emplace(child->role(), child->text(QAccessible::Name));
            break;
        default:
            break;
        }
        collect_controls(child, controls);
    }
}

}  // namespace

TEST_F(WindowTest, EveryControlIsReachableByItsName) {
    emulator.add_board();
    open_window();

    std::multiset<Control> controls;
    collect_controls(QAccessible::queryAccessibleInterface(window.get()), controls);
    const QString rate = QStringLiteral("Sample Rate (MHz)");
    // The sample rate name is expected on both the editable box and its stepper. No progress bar
    // or animation is listed, since neither is visible while no update runs.
    const std::multiset<Control> expected{
        {QAccessible::SpinBox, "Device ID"},
        {QAccessible::Button, "Toggle"},
        {QAccessible::Button, "Toggle"},
        {QAccessible::Button, "Toggle"},
        {QAccessible::RadioButton, "Internal Clock"},
        {QAccessible::RadioButton, "External Clock"},
        {QAccessible::EditableText, rate},
        {QAccessible::SpinBox, rate},
        {QAccessible::Button, "Update Firmware"},
        {QAccessible::Button, "Apply"},
    };
    EXPECT_EQ(controls, expected);
}

TEST_F(WindowTest, SteppersWorkFromAssistiveTechnologyAndKeyboard) {
    emulator.add_board();
    open_window();

    // The increase action is a whole click: a step, then the board at the new index is read.
    auto* index = QAccessible::queryAccessibleInterface(device_stepper());
    // `doAction` below needs the action interface, so the test stops here if it is missing.
    ASSERT_NE(index->actionInterface(), nullptr);
    index->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(row("Device ID"), QStringList({"Device ID", "1"}));
    // Index 1 has no board, so the read shows the fallback serial.
    EXPECT_EQ(row("Serial number"), QStringList({"Serial number", "-"}));

    // The Down key steps back to 0 and reads board 0 again. The stepper's accessible value follows
    // to 0.
    QTest::keyClick(device_stepper(), Qt::Key_Down);
    EXPECT_EQ(row("Device ID"), QStringList({"Device ID", "0"}));
    EXPECT_EQ(row("Serial number"), QStringList({"Serial number", "KRV-000001"}));
    EXPECT_EQ(index->valueInterface()->currentValue().toDouble(), 0.0);

    // The Up key on the sample rate stepper adds 1 MHz, so 100 MHz becomes 101 MHz.
    QTest::keyClick(sample_rate_stepper(), Qt::Key_Up);
    EXPECT_EQ(window->data().pending_state.clock.frequency, 101'000'000);
}
