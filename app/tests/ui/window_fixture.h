// A KorvelApp window on the offscreen platform over the in-process emulator, and ways to
// find and work its controls as a user sees them.
#pragma once

#include "scratch_folder.h"
#include "window.h"

#include <emulator.h>

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <ostream>

class QAbstractButton;
class QApplication;
class QLabel;
class QWidget;
class Stepper;
class NumberBox;

// Failures show texts as texts.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

// The one QApplication of a test process, themed like the program's.
QApplication& test_application();

class WindowTest : public testing::Test {
protected:
    WindowTest();
    ~WindowTest() override;

    // Opens the window as the program does: board 0 read first. "Update Firmware" asks
    // `choose_file`, or when none is given the fixture, which answers `chosen_file`.
    void open_window(KorvelWindow::FileChooser choose_file = {});

    // The caption label of a row.
    QLabel* caption(const QString& text) const;
    // The texts of a captioned row, the caption first, in layout order; hidden children left out.
    QStringList row(const QString& caption) const;
    // The one button with `text` in the row of `caption`, or anywhere for an empty caption.
    QAbstractButton* button(const QString& text, const QString& caption = {}) const;
    Stepper* device_stepper() const;
    Stepper* sample_rate_stepper() const;
    NumberBox* sample_rate_box() const;
    QAbstractButton* radio(const QString& text) const;
    QLabel* error_label() const;
    bool visible(QWidget* widget) const;

    // Clicks at `at` in the widget, or at its centre.
    static void click(QWidget* widget, QPoint at = {-1, -1});
    // Presses and releases the stepper's upper (+1) or lower (-1) arrow.
    static void step(Stepper* stepper, int direction);

    // What the window shows, as an image, and the colour at a point of one of its widgets.
    QImage grab() const;
    QColor pixel(const QImage& grab, QWidget* widget, QPoint at) const;

    // The test's own files, removed when it ends.
    ScratchFolder files;
    korvel::emulator::Emulator emulator;
    std::unique_ptr<KorvelWindow> window;
    // The fixture's answer to the file question, the empty text for a cancel, and how often
    // it was asked.
    QString chosen_file;
    int files_asked = 0;
};

// Answers the next modal dialog from inside its event loop, again and again until the
// dialog has gone; one that is still open after five seconds is rejected and fails the test.
void answer_next_dialog(std::function<void(QWidget* dialog)> answer);

// Waits until `condition` holds, up to five seconds, serving events meanwhile.
bool wait_for(const std::function<bool()>& condition);
