// An animated busy indicator, drawn in the label-text colour of the palette. It turns
// only while it is shown.
#pragma once

#include <QTimer>
#include <QWidget>

class Spinner : public QWidget {
    Q_OBJECT

public:
    explicit Spinner(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer tick_;
    int phase_ = 0;
};
