/*
 * Gives the window's Stepper and Spinner widgets accessible interfaces through a factory that Qt
 * asks whenever it needs one. A Stepper appears as a spin box with a value range and two actions
 * that step it up or down. A Spinner appears as an animation with the plain widget interface. Any
 * other class is left to Qt.
 */
#include "accessibility.h"

#include "spinner.h"
#include "stepper.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QString>
#include <QStringList>

namespace {

class StepperAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit StepperAccessible(Stepper* stepper) : QAccessibleWidget(stepper, QAccessible::SpinBox) {}

    // Assistive technology reaches the value through this cast; every other interface type goes to
    // the widget's default.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) {
            return static_cast<QAccessibleValueInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    QVariant currentValue() const override { return stepper()->value(); }
    // The value follows the window's data; a step is the way to change it.
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return stepper()->maximum(); }
    QVariant minimumValue() const override { return stepper()->minimum(); }
    QVariant minimumStepSize() const override { return stepper()->step(); }

    QStringList actionNames() const override {
        return QStringList{increaseAction(), decreaseAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override {
        if (name == increaseAction()) {
            stepper()->stepAndClick(1);
        } else if (name == decreaseAction()) {
            stepper()->stepAndClick(-1);
        } else {
            QAccessibleWidget::doAction(name);
        }
    }

private:
    // widget() is the Stepper passed to the constructor, so the cast holds.
    Stepper* stepper() const { return static_cast<Stepper*>(widget()); }
};

// Returning null lets Qt use its own interface for the class.
QAccessibleInterface* window_widgets(const QString& class_name, QObject* object) {
    if (class_name == QLatin1String("Stepper")) {
        return new StepperAccessible(static_cast<Stepper*>(object));
    }
    if (class_name == QLatin1String("Spinner")) {
        return new QAccessibleWidget(static_cast<Spinner*>(object), QAccessible::Animation);
    }
    return nullptr;
}

}  // namespace

void install_accessibility() {
    QAccessible::installFactory(window_widgets);
}
