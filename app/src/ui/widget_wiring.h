// Attaching widgets to the window's data: a widget shows what a get gives, hands its
// edits to put, runs click actions and follows predicates. The widget keeps nothing that
// the data does not hold.
#pragma once

#include "window_data.h"

#include <korvel.h>

#include <QString>

#include <functional>

class FractionBar;
class NumberBox;
class QAbstractButton;
class QLabel;
class QWidget;
class DataRadioButton;
class Stepper;
class SwitchBox;

// A get/put pair between a double that a widget works on and a field of the data.
struct DoubleBinding {
    double (*get)(const KorvelAppData&);
    void (*put)(KorvelAppData&, double);
};

template <class Binding>
constexpr DoubleBinding binding_of() {
    return {&Binding::get, &Binding::put};
}

using ClickAction = void (*)(KorvelAppData&);
using Predicate = bool (*)(const KorvelAppData&);
using TextOf = std::function<QString(const KorvelAppData&)>;

void show_text(WindowData& data, QLabel* label, TextOf text);

void bind(WindowData& data, Stepper* stepper, DoubleBinding binding);
void bind(WindowData& data, NumberBox* box, DoubleBinding binding);
// The progress bar only shows; it never puts.
void bind(WindowData& data, FractionBar* bar, DoubleBinding binding);
// Shown selected while the clock source is `own`; a click sets it to `own`.
void bind_clock_source(WindowData& data, DataRadioButton* radio, kr_clock_source_t own);

void on_click(WindowData& data, QAbstractButton* button, ClickAction action);
void on_click(WindowData& data, Stepper* stepper, ClickAction action);
// Also for actions that need more than the data, such as showing a dialog.
void on_click(QAbstractButton* button, std::function<void()> action);

void disable_if(WindowData& data, QWidget* widget, Predicate predicate);
// The first child while `predicate` holds, the second otherwise.
void switch_on(WindowData& data, SwitchBox* box, Predicate predicate);
