// Two arrows that raise or lower a value by a step within a range, without wrapping.
// A press on an arrow steps at once and again at intervals while the button is held;
// releasing the button over the stepper counts as a click on it.
#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

class Stepper : public QWidget {
    Q_OBJECT
    // Arrow faces at rest, pressed and disabled, top and bottom of their gradients.
    Q_PROPERTY(QColor restTop MEMBER rest_top_)
    Q_PROPERTY(QColor restBottom MEMBER rest_bottom_)
    Q_PROPERTY(QColor pressedTop MEMBER pressed_top_)
    Q_PROPERTY(QColor pressedBottom MEMBER pressed_bottom_)
    Q_PROPERTY(QColor disabledTop MEMBER disabled_top_)
    Q_PROPERTY(QColor disabledBottom MEMBER disabled_bottom_)
    Q_PROPERTY(QColor border MEMBER border_)

public:
    Stepper(double minimum, double maximum, double step, QWidget* parent = nullptr);

    // The value the stepper steps from; the stepper never changes it itself.
    void setValue(double value);
    double value() const { return value_; }
    double minimum() const { return minimum_; }
    double maximum() const { return maximum_; }
    double step() const { return step_; }

    // One step up (+1) or down (-1) as a complete click: stepped, then clicked.
    void stepAndClick(int direction);

    QSize sizeHint() const override;

signals:
    // The value one step on from value(), kept within the range.
    void stepped(double value);
    // The left button went down and came up again over the stepper.
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void emitStep(int direction);
    void release();

    double value_ = 0.0;
    double minimum_;
    double maximum_;
    double step_;
    int held_ = 0;  // +1 upper arrow held, -1 lower, 0 none
    QTimer repeat_;

    QColor rest_top_ = Qt::lightGray;
    QColor rest_bottom_ = Qt::white;
    QColor pressed_top_ = Qt::darkGray;
    QColor pressed_bottom_ = Qt::gray;
    QColor disabled_top_ = Qt::white;
    QColor disabled_bottom_ = Qt::white;
    QColor border_ = Qt::gray;
};
