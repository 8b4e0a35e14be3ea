/*
 * Connects widgets to WindowData in both directions. follow registers a callback that receives the
 * data and pushes a value into a widget, and the widget's signals call data.edit with a change.
 * Each Qt connection uses the widget as its context object, so it ends when the widget is
 * destroyed. The lambdas hold data by reference, so data must outlive every widget wired here.
 */
#include "widget_wiring.h"

#include "data_radio_button.h"
#include "fraction_bar.h"
#include "number_box.h"
#include "stepper.h"
#include "switch_box.h"

#include "bindings.h"

#include <QAbstractButton>
#include <QLabel>

void show_text(WindowData& data, QLabel* label, TextOf text) {
    data.follow([label, text = std::move(text)](const KorvelAppData& d) { label->setText(text(d)); });
}

void bind(WindowData& data, Stepper* stepper, DoubleBinding binding) {
    data.follow([stepper, binding](const KorvelAppData& d) { stepper->setValue(binding.get(d)); });
    // The stepper's own value changes only through the follower above, never from its own step.
    QObject::connect(stepper, &Stepper::stepped, stepper, [&data, binding](double value) {
        data.edit([binding, value](KorvelAppData& d) { binding.put(d, value); });
    });
}

void bind(WindowData& data, NumberBox* box, DoubleBinding binding) {
    data.follow([box, binding](const KorvelAppData& d) { box->setValue(binding.get(d)); });
    QObject::connect(box, &NumberBox::edited, box, [&data, binding](double value) {
        data.edit([binding, value](KorvelAppData& d) { binding.put(d, value); });
    });
}

void bind(WindowData& data, FractionBar* bar, DoubleBinding binding) {
    data.follow([bar, binding](const KorvelAppData& d) { bar->setFraction(binding.get(d)); });
}

void bind_clock_source(WindowData& data, DataRadioButton* radio, kr_clock_source_t own) {
    // setChecked does not emit clicked, so a change coming from the data never loops back into an
    // edit.
    data.follow([radio, own](const KorvelAppData& d) { radio->setChecked(clock_source_binding::get(d) == own); });
    QObject::connect(radio, &QAbstractButton::clicked, radio, [&data, own] {
        data.edit([own](KorvelAppData& d) { clock_source_binding::put(d, own); });
    });
}

void on_click(WindowData& data, QAbstractButton* button, ClickAction action) {
    QObject::connect(button, &QAbstractButton::clicked, button, [&data, action] { data.edit(action); });
}

void on_click(WindowData& data, Stepper* stepper, ClickAction action) {
    QObject::connect(stepper, &Stepper::clicked, stepper, [&data, action] { data.edit(action); });
}

// No data is involved: the action runs directly on each click.
void on_click(QAbstractButton* button, std::function<void()> action) {
    QObject::connect(button, &QAbstractButton::clicked, button, std::move(action));
}

void disable_if(WindowData& data, QWidget* widget, Predicate predicate) {
    // The predicate disables: when it returns true, the widget is turned off.
    data.follow([widget, predicate](const KorvelAppData& d) { widget->setEnabled(!predicate(d)); });
}

void switch_on(WindowData& data, SwitchBox* box, Predicate predicate) {
    data.follow([box, predicate](const KorvelAppData& d) { box->showFirst(predicate(d)); });
}
