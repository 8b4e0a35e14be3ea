// A progress bar filled to a fraction: empty at or below 0.0 (and for NaN), full at or
// above 1.0.
#pragma once

#include <QProgressBar>

class FractionBar : public QProgressBar {
    Q_OBJECT

public:
    explicit FractionBar(QWidget* parent = nullptr);

    void setFraction(double fraction);
};
