/*
 * Paints twelve spokes around the centre, the newest solid and the older ones fading. A timer
 * moves the solid spoke on every 80 ms and runs only while the widget is shown.
 */
#include "spinner.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr int spokes = 12;
constexpr int tick_ms = 80;

}  // namespace

Spinner::Spinner(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&tick_, &QTimer::timeout, this, [this] {
        // phase_ stays in 0..11, wrapping after the last spoke; update() schedules a repaint.
        phase_ = (phase_ + 1) % spokes;
        update();
    });
}

QSize Spinner::sizeHint() const {
    return {24, 24};
}

void Spinner::showEvent(QShowEvent*) {
    tick_.start(tick_ms);
}

void Spinner::hideEvent(QHideEvent*) {
    tick_.stop();
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = std::min(width(), height()) / 2.0;
    painter.translate(width() / 2.0, height() / 2.0);
    QColor colour = palette().color(QPalette::WindowText);
    QPen pen(colour, std::max(1.5, radius / 5.0), Qt::SolidLine, Qt::RoundCap);
    for (int i = 0; i < spokes; ++i) {
        // The spoke at the phase is solid; those behind it fade out.
        const int age = (phase_ - i + spokes) % spokes;
        // Example: at phase 3, spoke 1 has age 2 and alpha 1 - 2/12 ≈ 0.83, while spoke 4 has age
        // 11 and alpha 1/12.
        colour.setAlphaF(1.0 - age / double(spokes));
        pen.setColor(colour);
        painter.setPen(pen);
        painter.drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius * 0.85));
        painter.rotate(360.0 / spokes);
    }
}
