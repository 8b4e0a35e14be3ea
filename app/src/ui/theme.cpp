/*
 * Fills nineteen colour slots with fixed RGBA values. From them it derives the application
 * palette, for roles the style sheet leaves out, and one style sheet for push buttons, radio
 * buttons, line edits, progress bars and the Stepper's colour properties. apply_theme runs these
 * three steps in that order on a fresh ThemeEnvironment.
 */
#include "theme.h"

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>

namespace {

enum class Slot : std::size_t {
    window_background,
    label_text,
    disabled_label_text,
    primary_light,
    primary_dark,
    background_light,
    background_dark,
    foreground_light,
    foreground_dark,
    disabled_foreground_light,
    disabled_foreground_dark,
    button_light,
    button_dark,
    disabled_button_light,
    disabled_button_dark,
    border_light,
    border_dark,
    selection,
    cursor,
    // count is not a colour: it sizes the array in ThemeEnvironment and must stay last.
    count
};

// The colour of each slot; a slot that nothing set stays invalid.
class ThemeEnvironment {
public:
    // `rgba`: red, green, blue, alpha, one byte each, red first.
    void set(Slot slot, std::uint32_t rgba) {
        // Example: 0x11223344 gives red 0x11, green 0x22, blue 0x33 and alpha 0x44. The top byte
        // needs no mask, because shifting a 32-bit value by 24 leaves only that byte.
        colours_[static_cast<std::size_t>(slot)] =
            QColor(int(rgba >> 24), int(rgba >> 16 & 0xFF), int(rgba >> 8 & 0xFF), int(rgba & 0xFF));
    }
    // Returns a copy; a slot that set_slots never filled gives an invalid QColor.
    QColor operator[](Slot slot) const { return colours_[static_cast<std::size_t>(slot)]; }

    // As a style-sheet colour.
    QString css(Slot slot) const {
        const QColor c = (*this)[slot];
        // Example: a slot set to 0x10203040 yields "rgba(16, 32, 48, 64)", with alpha given as 0
        // to 255.
        return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
    }
    // A vertical gradient from `top` to `bottom`.
    QString gradient(Slot top, Slot bottom) const {
        // The coordinates run from the top to the bottom of the styled box, so `top` colours its
        // upper edge.
        return QStringLiteral("qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 %1, stop: 1 %2)")
            .arg(css(top), css(bottom));
    }

private:
    std::array<QColor, static_cast<std::size_t>(Slot::count)> colours_;
};

void set_slots(ThemeEnvironment& env) {
    // Several light and dark pairs are equal, so gradients between them come out flat.
    env.set(Slot::window_background, 0xF6F5F3FF);
    env.set(Slot::label_text, 0x313335FF);
    env.set(Slot::disabled_label_text, 0x747474FF);
    env.set(Slot::primary_light, 0x3583E5FF);
    env.set(Slot::primary_dark, 0x3583E5FF);
    env.set(Slot::background_light, 0xF6F5F3FF);
    env.set(Slot::background_dark, 0xF6F5F3FF);
    env.set(Slot::foreground_light, 0xFFFFFFFF);
    env.set(Slot::foreground_dark, 0xFFFFFFFF);
    env.set(Slot::disabled_foreground_light, 0xFFFFFFFF);
    env.set(Slot::disabled_foreground_dark, 0xFFFFFFFF);
    env.set(Slot::button_light, 0xF6F5F3FF);
    env.set(Slot::button_dark, 0xE4E3E0FF);
    env.set(Slot::disabled_button_light, 0xF9F9F7FF);
    env.set(Slot::disabled_button_dark, 0xF9F9F7FF);
    env.set(Slot::border_light, 0xD9D5D2FF);
    env.set(Slot::border_dark, 0xD9D5D2FF);
    env.set(Slot::selection, 0x3583E5FF);
    env.set(Slot::cursor, 0x313335FF);
}

// Roles that the style sheet does not cover; the selection colour only while focused.
QPalette palette_of(const ThemeEnvironment& env, QPalette palette) {
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        // The Disabled group uses the dimmer text slot; Window, Base and Button are the same in
        // all three groups.
        const Slot text = group == QPalette::Disabled ? Slot::disabled_label_text : Slot::label_text;
        palette.setColor(group, QPalette::Window, env[Slot::window_background]);
        palette.setColor(group, QPalette::WindowText, env[text]);
        palette.setColor(group, QPalette::Text, env[text]);
        palette.setColor(group, QPalette::ButtonText, env[text]);
        palette.setColor(group, QPalette::Base, env[Slot::background_light]);
        palette.setColor(group, QPalette::Button, env[Slot::button_light]);
    }
    // Only the Active group gets the selection colour; Inactive and Disabled keep the Highlight of
    // the palette passed in.
    palette.setColor(QPalette::Active, QPalette::Highlight, env[Slot::selection]);
    return palette;
}

QString style_sheet_of(const ThemeEnvironment& env) {
    using enum Slot;
    // Two arg calls fill markers %1 to %17. The first replaces %1 to %9, after which %10 to %17
    // are the lowest markers left, and the second fills them in order. Each value is reused
    // wherever its marker appears, such as %3 for every border. The radio indicator is 12px plus a
    // 1px border on each side, 14 in all, so a radius of 7 makes it round. The qproperty- lines
    // set Stepper's colour properties.
    return QStringLiteral(R"(
QPushButton {
    color: %1;
    background: %2;
    border: 1px solid %3;
    border-radius: 3px;
    padding: 3px 10px;
}
QPushButton:hover { border-color: %4; }
QPushButton:pressed { background: %5; }
QPushButton:disabled {
    color: %6;
    background: %7;
    border-color: %3;
}
QRadioButton { color: %1; }
QRadioButton:disabled { color: %6; }
QRadioButton::indicator {
    width: 12px;
    height: 12px;
    border: 1px solid %3;
    border-radius: 7px;
    background: %8;
}
QRadioButton::indicator:hover { border-color: %4; }
QRadioButton::indicator:checked {
    background: qradialgradient(cx: 0.5, cy: 0.5, radius: 0.5, fx: 0.5, fy: 0.5,
        stop: 0 %9, stop: 0.45 %9, stop: 0.55 %10, stop: 1 %10);
}
QRadioButton::indicator:checked:disabled {
    background: qradialgradient(cx: 0.5, cy: 0.5, radius: 0.5, fx: 0.5, fy: 0.5,
        stop: 0 %6, stop: 0.45 %6, stop: 0.55 %10, stop: 1 %10);
}
QLineEdit {
    color: %1;
    background: %10;
    border: 1px solid %3;
    border-radius: 2px;
    padding: 1px 2px;
}
QLineEdit:focus { border-color: %11; }
QProgressBar {
    border: 1px solid %3;
    border-radius: 3px;
    background: %8;
}
QProgressBar::chunk { background: %12; }
Stepper {
    qproperty-restTop: %13;
    qproperty-restBottom: %14;
    qproperty-pressedTop: %11;
    qproperty-pressedBottom: %15;
    qproperty-disabledTop: %16;
    qproperty-disabledBottom: %17;
    qproperty-border: %3;
}
)")
        .arg(env.css(label_text),                                   // %1
             env.gradient(button_light, button_dark),               // %2
             env.css(border_dark),                                  // %3
             env.css(border_light),                                 // %4
             env.gradient(button_dark, button_light),               // %5
             env.css(disabled_label_text),                          // %6
             env.gradient(disabled_button_light, disabled_button_dark),  // %7
             env.gradient(background_light, background_dark),       // %8
             env.css(cursor))                                       // %9
        .arg(env.css(background_light),                             // %10
             env.css(primary_light),                                // %11
             env.gradient(primary_light, primary_dark),             // %12
             env.css(button_dark),                                  // %13
             env.css(button_light),                                 // %14
             env.css(primary_dark),                                 // %15
             env.css(disabled_button_light),                        // %16
             env.css(disabled_button_dark));                        // %17
}

}  // namespace

void apply_theme(QApplication& app) {
    ThemeEnvironment env;
    set_slots(env);
    // The palette goes in first, built on the current application palette, so roles palette_of
    // leaves alone keep their platform values; the style sheet is applied on top.
    QApplication::setPalette(palette_of(env, QApplication::palette()));
    app.setStyleSheet(style_sheet_of(env));
}
