/*
 * Lays both children side by side with no margins and hides one of them. Because a hidden child
 * takes no space in the layout, the box's size follows whichever child is visible.
 */
#include "switch_box.h"

#include <QHBoxLayout>

SwitchBox::SwitchBox(QWidget* first, QWidget* second, QWidget* parent)
    : QWidget(parent), first_(first), second_(second) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(first_);
    layout->addWidget(second_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    showFirst(true);
}

void SwitchBox::showFirst(bool first) {
    (first ? second_ : first_)->hide();
    (first ? first_ : second_)->show();
}
