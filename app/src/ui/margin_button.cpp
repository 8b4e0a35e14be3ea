#include "margin_button.h"

MarginButton::MarginButton(const QString& text, int margin, MarginClicks margin_clicks, QWidget* parent)
    : QPushButton(text, parent), margin_clicks_(margin_clicks) {
    setStyleSheet(QStringLiteral("margin: %1px;").arg(margin));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

bool MarginButton::hitButton(const QPoint& pos) const {
    // The face alone is the bevel; the whole widget is the face with its margin.
    return margin_clicks_ == MarginClicks::count ? rect().contains(pos) : QPushButton::hitButton(pos);
}
