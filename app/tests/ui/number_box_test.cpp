// The sample-rate text box: refusing unaccepted text at once, handing edits on when they
// end, and Escape.
#include "window_fixture.h"

#include "number_box.h"
#include "sample_rate_text.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include <cstdint>
#include <vector>

namespace {

// The window holds the box and a second line edit that can take focus away. The box formats with
// format_sample_rate and parses with parse_sample_rate, and each edited signal is recorded.
class NumberBoxTest : public testing::Test {
protected:
    NumberBoxTest() {
        auto* layout = new QVBoxLayout(&window);
        box = new NumberBox([](double v) { return QString::fromStdString(format_sample_rate(v)); },
                            [](const QString& text) { return parse_sample_rate(text.toStdString()); });
        other = new QLineEdit;
        layout->addWidget(box);
        layout->addWidget(other);
        QObject::connect(box, &NumberBox::edited, [this](double value) { edits.push_back(value); });
        box->setValue(50.0);
        window.show();
        // The window must be active before focus and key presses reach the box.
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        box->setFocus();
    }

    // test_application() runs before any widget member is built.
    QApplication& app = test_application();
    // Before the window: the box hands on an unfinished edit when the window goes.
    std::vector<double> edits;
    QWidget window;
    NumberBox* box;
    QLineEdit* other;
};

}  // namespace

// end(false) puts the cursor after "50" with nothing selected, so "a" would make "50a", which does
// not parse and is refused. A sign at the front of "5" gives "-5", which parses. No edit ends, so
// nothing is signalled.
TEST_F(NumberBoxTest, ChangesThatLeaveUnacceptedTextAreRefused) {
    box->end(false);
    QTest::keyClicks(box, "a");
    EXPECT_EQ(box->text(), QStringLiteral("50"));
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->text(), QStringLiteral("5"));
    // Neither an empty box nor a lone sign is accepted.
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->text(), QStringLiteral("5"));
    box->selectAll();
    QTest::keyClicks(box, "-");
    EXPECT_EQ(box->text(), QStringLiteral("5"));
    box->home(false);
    QTest::keyClicks(box, "-");
    EXPECT_EQ(box->text(), QStringLiteral("-5"));
    EXPECT_TRUE(edits.empty());
}

// Return, Tab to the other box, and focus moved by code each end an edit and emit its value once,
// in that order.
TEST_F(NumberBoxTest, EnterTabAndFocusLossHandTheValueOn) {
    box->selectAll();
    QTest::keyClicks(box, "12.5");
    QTest::keyClick(box, Qt::Key_Return);
    box->selectAll();
    QTest::keyClicks(box, "7");
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_TRUE(other->hasFocus());
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, "0.25");
    other->setFocus();

    EXPECT_EQ(edits, (std::vector<double>{12.5, 7.0, 0.25}));
    // Nothing stored the edits: the box shows the value it was given.
    EXPECT_EQ(box->text(), QStringLiteral("50"));
}

// Escape drops the typed "99" without emitting and puts back the value the box was given.
TEST_F(NumberBoxTest, EscapeRestoresTheValueAndGivesUpFocus) {
    box->selectAll();
    QTest::keyClicks(box, "99");
    QTest::keyClick(box, Qt::Key_Escape);

    EXPECT_EQ(box->text(), QStringLiteral("50"));
    EXPECT_FALSE(box->hasFocus());
    EXPECT_TRUE(edits.empty());
}

// A setValue during an edit is held back. Escape then shows the held 60, not the old 50. Outside
// an edit, a new value shows at once.
TEST_F(NumberBoxTest, ANewValueWaitsUntilTheEditEnds) {
    box->selectAll();
    QTest::keyClicks(box, "8");
    box->setValue(60.0);
    EXPECT_EQ(box->text(), QStringLiteral("8"));
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_EQ(box->text(), QStringLiteral("60"));
    box->setValue(9.375);
    EXPECT_EQ(box->text(), QStringLiteral("9.375"));
}

// The typed 16.08 lands in the pending clock as 16,080,000, which is the rate scaled by one
// million. The box keeps showing 16.08.
TEST_F(WindowTest, ACompletedSampleRateEditReachesThePendingClock) {
    emulator.add_board();
    open_window();
    NumberBox* box = sample_rate_box();
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, "16.08");
    QTest::keyClick(box, Qt::Key_Return);

    EXPECT_EQ(window->data().pending_state.clock.frequency, 16'080'000);
    EXPECT_EQ(box->text(), QStringLiteral("16.08"));
}

// The window is destroyed with focus in the box and typed text not yet handed on. The test passes
// if destroying it does not crash.
TEST_F(WindowTest, AnEditUnfinishedWhenTheWindowGoesIsHandedOnSafely) {
    emulator.add_board();
    open_window();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    NumberBox* box = sample_rate_box();
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, "12");

    window.reset();
}

// With the minus sign, 9223372036854.775808 scaled by one million is exactly INT64_MIN. The box
// shows the shortest text of that rate, which is too wide for the box.
TEST_F(WindowTest, ANegativeRateTooWideForTheBoxKeepsItsSignInSight) {
    emulator.add_board();
    open_window();
    NumberBox* box = sample_rate_box();
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, "9223372036854.775808");
    QTest::keyClick(box, Qt::Key_Home);
    QTest::keyClicks(box, "-");
    QTest::keyClick(box, Qt::Key_Return);

    ASSERT_EQ(window->data().pending_state.clock.frequency, INT64_MIN);
    ASSERT_EQ(box->text(), QStringLiteral("-9223372036854.775"));
    ASSERT_GT(box->fontMetrics().horizontalAdvance(box->text()), box->contentsRect().width());
    // Painting scrolls the text; the position at the box's left edge is then its first in sight.
    box->grab();
    // Position 0 at the left edge means the text scrolled back to its start, keeping the minus
    // sign in sight.
    EXPECT_EQ(box->cursorPositionAt({0, box->height() / 2}), 0);
}
