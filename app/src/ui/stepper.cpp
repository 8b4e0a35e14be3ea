/*
 * Turns presses, held buttons and keys into stepped values and clicks, and paints the upper and
 * lower arrow faces. A press records the held half in held_, steps at once and starts repeat_. A
 * release emits clicked when it is over the widget, then resets held_. Each step is computed from
 * value_, which only setValue changes. Repeats therefore advance only if the owner feeds each new
 * value back before the next tick; otherwise every tick emits the same value.
 */
#include "stepper.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr int repeat_delay_ms = 300;
constexpr int repeat_interval_ms = 100;

}  // namespace

Stepper::Stepper(double minimum, double maximum, double step, QWidget* parent)
    : QWidget(parent), minimum_(minimum), maximum_(maximum), step_(step) {
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&repeat_, &QTimer::timeout, this, [this] {
        // The first timeout comes after 300 ms; from then on ticks come every 100 ms until
        // release, and the next press starts again at 300.
        repeat_.setInterval(repeat_interval_ms);
        emitStep(held_);
    });
}

void Stepper::setValue(double value) {
    value_ = value;
}

QSize Stepper::sizeHint() const {
    return {18, 24};
}

void Stepper::emitStep(int direction) {
    emit stepped(std::clamp(value_ + direction * step_, minimum_, maximum_));
}

void Stepper::stepAndClick(int direction) {
    emitStep(direction);
    emit clicked();
}

void Stepper::mousePressEvent(QMouseEvent* event) {
    // Other buttons, and presses while an arrow is already held, are ignored and passed to the
    // parent.
    if (event->button() != Qt::LeftButton || held_ != 0) {
        event->ignore();
        return;
    }
    // The upper half steps up. With a height of 24, a y below 12 gives +1 and a y of 12 or more
    // gives -1.
    held_ = event->position().y() < height() / 2.0 ? 1 : -1;
    update();
    repeat_.start(repeat_delay_ms);
    emitStep(held_);
}

void Stepper::mouseReleaseEvent(QMouseEvent* event) {
    // A release with no recorded press is passed on.
    if (event->button() != Qt::LeftButton || held_ == 0) {
        event->ignore();
        return;
    }
    // The click comes first: it sees the value the steps left.
    if (rect().contains(event->position().toPoint())) {
        emit clicked();
    }
    release();
}

void Stepper::release() {
    repeat_.stop();
    held_ = 0;
    update();
}

void Stepper::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Plus:
        stepAndClick(1);
        break;
    case Qt::Key_Down:
    case Qt::Key_Minus:
        stepAndClick(-1);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void Stepper::changeEvent(QEvent* event) {
    // Disabling the widget mid-press stops the repeat and clears held_, since the release may
    // never arrive.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        release();
    }
    QWidget::changeEvent(event);
}

void Stepper::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF whole = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double half = whole.height() / 2.0;
    const QColor glyph = palette().color(QPalette::WindowText);

    for (int direction : {1, -1}) {
        const QRectF face(whole.left(), direction == 1 ? whole.top() : whole.top() + half, whole.width(), half);
        QLinearGradient fill(face.topLeft(), face.bottomLeft());
        if (!isEnabled()) {
            fill.setColorAt(0, disabled_top_);
            fill.setColorAt(1, disabled_bottom_);
        } else if (held_ == direction) {
            fill.setColorAt(0, pressed_top_);
            fill.setColorAt(1, pressed_bottom_);
        } else {
            fill.setColorAt(0, rest_top_);
            fill.setColorAt(1, rest_bottom_);
        }
        // The focus border reuses the pressed-top colour.
        painter.setPen(QPen(hasFocus() ? pressed_top_ : border_, 1.0));
        painter.setBrush(fill);
        painter.drawRoundedRect(face, 2.0, 2.0);

        const QPointF centre = face.center();
        const double w = std::min(face.width(), face.height()) * 0.3;
        QPainterPath arrow;
        // direction flips the triangle: for +1 the base lies w/2 below the centre and the apex w/2
        // above, so the arrow points up.
        arrow.moveTo(centre.x() - w, centre.y() + direction * w / 2);
        arrow.lineTo(centre.x() + w, centre.y() + direction * w / 2);
        arrow.lineTo(centre.x(), centre.y() - direction * w / 2);
        arrow.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.setBrush(glyph);
        painter.drawPath(arrow);
    }
}
