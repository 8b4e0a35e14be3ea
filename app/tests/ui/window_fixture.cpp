/*
 * Builds the window tests' fixture: one QApplication for the process, themed and with
 * accessibility installed, and a KorvelWindow opened over board 0 of the in-process emulator.
 * Controls are found by what a user reads. A caption is a label whose maximum width is
 * `caption_width`, and its parent widget's layout is the row, so `row()`, `button()` with a
 * caption and `device_stepper()` all start from `find_caption`. Clicks and stepper steps are
 * synthesized mouse events. `answer_next_dialog` polls on a timer, so it can answer a modal dialog
 * that blocks the test's own call.
 */
#include "window_fixture.h"

#include "accessibility.h"
#include "board_access.h"
#include "number_box.h"
#include "stepper.h"
#include "theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <memory>

namespace {

// The maximum width that marks a caption label. A row may hold a second label with the caption's
// text, as the Trigger rows do, and only this width tells the two apart.
constexpr int caption_width = 150;
// Dialogs are answered for up to 5000 ms, once every 20 ms, so for about 250 polls at most.
constexpr std::chrono::milliseconds answer_time{5000};
constexpr std::chrono::milliseconds answer_interval{20};

// Returns the first match in `findChildren` order, or null when no caption has this text. Callers
// such as `device_stepper` dereference the result without a check.
QLabel* find_caption(const QWidget& window, const QString& caption) {
    for (auto* label : window.findChildren<QLabel*>()) {
        if (label->text() == caption && label->maximumWidth() == caption_width) {
            return label;
        }
    }
    return nullptr;
}

// Walks the layout depth first, in item order, so the texts come out as they are laid out. A label
// or a button gives its text. A widget that is neither but has a layout is entered, and any other
// widget gives nothing. A widget hidden relative to the window is skipped, together with
// everything inside it.
void collect_texts(const QLayout* layout, const QWidget& window, QStringList& texts) {
    for (int i = 0; i < layout->count(); ++i) {
        QWidget* widget = layout->itemAt(i)->widget();
        if (widget == nullptr || !widget->isVisibleTo(&window)) {
            continue;
        }
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            texts << label->text();
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            texts << button->text();
        } else if (widget->layout() != nullptr) {
            collect_texts(widget->layout(), window, texts);
        }
    }
}

// A QDialog is rejected so that its `exec` loop returns to the code that opened it; any other
// widget is only hidden.
void close_dialog(QWidget* dialog) {
    if (auto* modal = qobject_cast<QDialog*>(dialog)) {
        modal->done(QDialog::Rejected);
    } else {
        dialog->hide();
    }
}

}  // namespace

// `argc` and `argv` are static because Qt requires them to stay valid for as long as the
// QApplication lives. The lambda runs once per process, and the application is never deleted, so
// every test shares one instance.
QApplication& test_application() {
    static int argc = 1;
    static char name[] = "korvel_app_ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        auto* made = new QApplication(argc, argv);
        apply_theme(*made);
        install_accessibility();
        return made;
    }();
    return *app;
}

// Makes sure the application exists before a test creates any widget.
WindowTest::WindowTest() {
    test_application();
}

// The window is destroyed in the destructor body, before any member, so it goes while the emulator
// and the scratch folder still exist.
WindowTest::~WindowTest() {
    window.reset();
}

// The default chooser counts each question in `files_asked` and returns `chosen_file`; an empty
// `chosen_file` acts as a cancel.
void WindowTest::open_window(KorvelWindow::FileChooser choose_file) {
    if (!choose_file) {
        choose_file = [this](QWidget*) {
            ++files_asked;
            return chosen_file;
        };
    }
    window = std::make_unique<KorvelWindow>(read_device_state(0), std::chrono::milliseconds(0), std::move(choose_file));
    window->show();
    // A failing ASSERT here returns only from this helper, and the test goes on with a window that
    // may not be exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
}

QLabel* WindowTest::caption(const QString& text) const {
    return find_caption(*window, text);
}

// Gives an empty list when no caption has this text.
QStringList WindowTest::row(const QString& caption) const {
    QStringList texts;
    if (QLabel* label = find_caption(*window, caption)) {
        collect_texts(label->parentWidget()->layout(), *window, texts);
    }
    return texts;
}

// With a caption, the search is limited to the caption's parent widget. If the caption is missing,
// the scope is null, nothing is found and a non-fatal failure is recorded. Duplicates are also
// reported; the last one found is returned.
QAbstractButton* WindowTest::button(const QString& text, const QString& caption) const {
    const QWidget* scope = window.get();
    if (!caption.isEmpty()) {
        QLabel* label = find_caption(*window, caption);
        scope = label != nullptr ? label->parentWidget() : nullptr;
    }
    QAbstractButton* found = nullptr;
    if (scope != nullptr) {
        for (auto* candidate : scope->findChildren<QAbstractButton*>()) {
            if (candidate->text() == text) {
                EXPECT_EQ(found, nullptr) << "more than one button " << text.toStdString();
                found = candidate;
            }
        }
    }
    EXPECT_NE(found, nullptr) << "no button " << text.toStdString();
    return found;
}

// The Device ID caption must exist, because its result is dereferenced.
Stepper* WindowTest::device_stepper() const {
    return find_caption(*window, QStringLiteral("Device ID"))->parentWidget()->findChild<Stepper*>();
}

// The stepper is looked up next to the first NumberBox in the window, under that box's parent.
Stepper* WindowTest::sample_rate_stepper() const {
    return sample_rate_box()->parentWidget()->findChild<Stepper*>();
}

NumberBox* WindowTest::sample_rate_box() const {
    return window->findChild<NumberBox*>();
}

// Radio buttons are QAbstractButtons, so they are found by their text like any other button.
QAbstractButton* WindowTest::radio(const QString& text) const {
    return button(text);
}

QLabel* WindowTest::error_label() const {
    // The first label of the bordered box at the bottom.
    return window->findChild<QWidget*>(QStringLiteral("errorBox"))->findChild<QLabel*>();
}

bool WindowTest::visible(QWidget* widget) const {
    return widget->isVisibleTo(window.get());
}

void WindowTest::click(QWidget* widget, QPoint at) {
    // The point (-1, -1) means "the centre", so a click at exactly that point cannot be asked for.
    QTest::mouseClick(widget, Qt::LeftButton, {}, at == QPoint(-1, -1) ? widget->rect().center() : at);
}

void WindowTest::step(Stepper* stepper, int direction) {
    // The upper quarter is used for +1 and the lower three quarters for -1. For example, with a
    // height of 20 the press lands at y 5 or at y 15.
    const QPoint at(stepper->width() / 2, direction > 0 ? stepper->height() / 4 : stepper->height() * 3 / 4);
    // Press and release at the same point make one full click of the arrow.
    QTest::mousePress(stepper, Qt::LeftButton, {}, at);
    QTest::mouseRelease(stepper, Qt::LeftButton, {}, at);
}

QImage WindowTest::grab() const {
    return window->grab().toImage();
}

QColor WindowTest::pixel(const QImage& grab, QWidget* widget, QPoint at) const {
    // The grab covers the whole window, so the widget's point is first mapped into window
    // coordinates.
    return grab.pixelColor(widget->mapTo(window.get(), at));
}

void answer_next_dialog(std::function<void(QWidget*)> answer) {
    // Polls from the dialog's own event loop, which starts once the dialog is up. An answer
    // given while the dialog is still setting itself up may not take, so it is given again.
    struct Answering {
        QDeadlineTimer deadline{answer_time};
        bool found = false;
        QPointer<QWidget> dialog;
    };
    // The timer has no parent; `stop` deletes it with `deleteLater` once polling ends.
    auto* poll = new QTimer;
    const auto stop = [poll] {
        poll->stop();
        poll->deleteLater();
    };
    // The timer is the connection's context, so the lambda stops running when the timer is
    // deleted. The shared state keeps what earlier polls saw.
    QObject::connect(poll, &QTimer::timeout, poll,
                     [stop, state = std::make_shared<Answering>(), answer = std::move(answer)] {
                         QWidget* open = QApplication::activeModalWidget();
                         // After the dialog has been answered at least once, polling ends as soon
                         // as no modal widget is up, or a different one is.
                         if (state->found && (open == nullptr || open != state->dialog)) {
                             stop();
                         } else if (state->deadline.hasExpired()) {
                             // A dialog that was never seen before the deadline only stops the
                             // polling. One that was seen but stayed open fails the test and is
                             // closed.
                             if (state->found) {
                                 ADD_FAILURE() << "a dialog was still open after " << answer_time.count()
                                               << " ms of answers";
                                 close_dialog(open);
                             }
                             stop();
                         } else if (open != nullptr) {
                             state->found = true;
                             state->dialog = open;
                             // Answers again on every poll while the same dialog stays up.
                             answer(open);
                         }
                     });
    poll->start(answer_interval);
}

bool wait_for(const std::function<bool()>& condition) {
    // Keeps serving events for up to 5000 ms while it waits.
    return QTest::qWaitFor(condition, 5000);
}
