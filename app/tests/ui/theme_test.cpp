// The theme's colours as they land on screen, sampled from a grab of the window.
#include "window_fixture.h"

#include "fraction_bar.h"
#include "number_box.h"
#include "spinner.h"
#include "stepper.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <cstdlib>
#include <string>

namespace {

// Upper-case #RRGGBB, so colours compare as text and print readably when a check fails.
std::string hex(QColor c) {
    return c.name(QColor::HexRgb).toUpper().toStdString();
}

// Gradients are sampled a pixel inside their ends, so they may miss the end colour by a little.
testing::AssertionResult near(QColor actual, QColor expected, int tolerance) {
    if (std::abs(actual.red() - expected.red()) <= tolerance &&
        std::abs(actual.green() - expected.green()) <= tolerance &&
        std::abs(actual.blue() - expected.blue()) <= tolerance) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << hex(actual) << " is not near " << hex(expected);
}

// Whether any pixel of the widget's area has exactly this colour: for text.
bool shows(const QImage& grab, QWidget* window, QWidget* widget, QColor colour) {
    // The widget's rectangle in window coordinates, since the grab and the widget are given
    // relative to the window.
    const QRect area(widget->mapTo(window, QPoint(0, 0)), widget->size());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (grab.pixelColor(x, y).rgb() == colour.rgb()) {
                return true;
            }
        }
    }
    return false;
}

// Asks the radio's own style where it draws the circle, so the sample point follows the style's
// layout.
QRect indicator_of(QRadioButton* radio) {
    QStyleOptionButton option;
    option.initFrom(radio);
    return radio->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, radio);
}

// The theme colours the checks expect, as exact RGB values.
const QColor window_grey(0xF6, 0xF5, 0xF3);
const QColor label_text(0x31, 0x33, 0x35);
const QColor disabled_text(0x74, 0x74, 0x74);
const QColor blue(0x35, 0x83, 0xE5);
const QColor button_dark(0xE4, 0xE3, 0xE0);
const QColor disabled_face(0xF9, 0xF9, 0xF7);
const QColor border(0xD9, 0xD5, 0xD2);

}  // namespace

// Samples the window background below the middle, the box's inside near its right end, the box's
// left border, and the centre of each radio circle.
TEST_F(WindowTest, TheWindowTheTextBoxAndTheRadioCirclesShareOneGrey) {
    open_window();
    const QImage image = grab();
    NumberBox* box = sample_rate_box();
    auto* internal = qobject_cast<QRadioButton*>(radio("Internal Clock"));
    auto* external = qobject_cast<QRadioButton*>(radio("External Clock"));

    EXPECT_EQ(hex(image.pixelColor(5, window->height() / 2 + 60)), hex(window_grey));
    EXPECT_EQ(hex(pixel(image, box, {box->width() - 4, box->height() / 2})), hex(window_grey));
    EXPECT_EQ(hex(pixel(image, box, {0, box->height() / 2})), hex(border));
    // Unselected, the circle is grey all through; selected, its dot is the cursor colour.
    EXPECT_EQ(hex(pixel(image, internal, indicator_of(internal).center())), hex(window_grey));
    EXPECT_EQ(hex(pixel(image, external, indicator_of(external).center())), hex(label_text));
    EXPECT_TRUE(shows(image, window.get(), caption("Device Count"), label_text));
}

// The error label must show pure red pixels. The error box's left, top and bottom edges must be
// mid grey.
TEST_F(WindowTest, TheErrorIsRedInsideAGreyBorder) {
    open_window();
    const QImage image = grab();
    QWidget* box = window->findChild<QWidget*>(QStringLiteral("errorBox"));

    EXPECT_TRUE(shows(image, window.get(), error_label(), QColor(0xFF, 0, 0)));
    EXPECT_EQ(hex(pixel(image, box, {0, box->height() / 2})), "#808080");
    EXPECT_EQ(hex(pixel(image, box, {box->width() / 2, 0})), "#808080");
    EXPECT_EQ(hex(pixel(image, box, {box->width() / 2, box->height() - 1})), "#808080");
}

// With no change pending, Apply is disabled and flat. Toggling the LED enables it. Enabled, its
// face runs from window grey at the top to button_dark at the bottom, and the 3-step tolerance
// allows for the samples sitting inside the gradient.
TEST_F(WindowTest, ApplyIsFlatWhenDisabledAndAGradientReversedWhilePressed) {
    emulator.add_board();
    open_window();
    QAbstractButton* apply = button("Apply");
    // Inside the 5 pixel margin and the border, left of the text.
    const QPoint top(8, 7), middle(8, apply->height() / 2), bottom(8, apply->height() - 8);

    QImage image = grab();
    EXPECT_EQ(hex(pixel(image, apply, top)), hex(disabled_face));
    EXPECT_EQ(hex(pixel(image, apply, bottom)), hex(disabled_face));
    EXPECT_TRUE(shows(image, window.get(), apply, disabled_text));

    click(button("Toggle", "LED"));
    image = grab();
    EXPECT_TRUE(near(pixel(image, apply, top), window_grey, 3));
    EXPECT_TRUE(near(pixel(image, apply, bottom), button_dark, 3));
    EXPECT_TRUE(shows(image, window.get(), apply, label_text));

    QTest::mousePress(apply, Qt::LeftButton, {}, middle);
    // The grab is taken before the release, while the button is still drawn pressed with the
    // gradient reversed.
    image = grab();
    QTest::mouseRelease(apply, Qt::LeftButton, {}, middle);
    EXPECT_TRUE(near(pixel(image, apply, top), button_dark, 3));
    EXPECT_TRUE(near(pixel(image, apply, bottom), window_grey, 3));
}

// A progress command of 0.5 puts the window into its updating state. At half progress the bar's
// left end is filled blue and its right end window grey. The focused box's border and its selected
// text share that blue.
TEST_F(WindowTest, TheProgressTheSelectionAndTheFocusedBoxShareOneBlue) {
    emulator.add_board();
    open_window();
    ASSERT_TRUE(window->eventSink()->submit_command(progress_command(0.5)));
    ASSERT_TRUE(wait_for([&] { return is_updating(window->data()); }));
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    NumberBox* box = sample_rate_box();
    box->setFocus();
    box->selectAll();

    const QImage image = grab();
    auto* bar = window->findChild<FractionBar*>();
    EXPECT_EQ(hex(pixel(image, bar, {3, bar->height() / 2})), hex(blue));
    EXPECT_EQ(hex(pixel(image, bar, {bar->width() - 3, bar->height() / 2})), hex(window_grey));
    EXPECT_EQ(hex(pixel(image, box, {0, box->height() / 2})), hex(blue));
    EXPECT_TRUE(shows(image, window.get(), box, blue));
    // The spinner turns in the label-text colour.
    EXPECT_TRUE(shows(image, window.get(), window->findChild<Spinner*>(), label_text));
}

// The upper arrow runs from button_dark near its top to window grey just above the stepper's
// middle. While pressed, it turns blue.
TEST_F(WindowTest, TheStepperArrowsAreAGradientThatTurnsBlueWhilePressed) {
    open_window();
    Stepper* stepper = device_stepper();
    const QPoint top(3, 2), bottom(3, stepper->height() / 2 - 3);

    QImage image = grab();
    EXPECT_TRUE(near(pixel(image, stepper, top), button_dark, 4));
    EXPECT_TRUE(near(pixel(image, stepper, bottom), window_grey, 4));
    EXPECT_TRUE(shows(image, window.get(), stepper, label_text));

    QTest::mousePress(stepper, Qt::LeftButton, {}, {stepper->width() / 2, 2});
    image = grab();
    // The release lands outside the stepper, after the grab has already caught the pressed colour.
    QTest::mouseRelease(stepper, Qt::LeftButton, {}, {-20, 2});
    EXPECT_EQ(hex(pixel(image, stepper, top)), hex(blue));
}
