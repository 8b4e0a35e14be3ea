#include "data_radio_button.h"

#include <QButtonGroup>

DataRadioButton::DataRadioButton(const QString& text, QWidget* parent) : QRadioButton(text, parent) {
    // A radio button alone in its row is exclusive by default and refuses to be cleared; a
    // group that is not exclusive lets the data clear it, and it stays a radio button to
    // assistive technology.
    auto* group = new QButtonGroup(this);
    group->setExclusive(false);
    group->addButton(this);
}

void DataRadioButton::nextCheckState() {}
