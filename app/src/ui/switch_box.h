// Shows one of two children; the other keeps its state, hidden, until it is shown again.
#pragma once

#include <QWidget>

class SwitchBox : public QWidget {
    Q_OBJECT

public:
    // Takes both children; shows the first.
    SwitchBox(QWidget* first, QWidget* second, QWidget* parent = nullptr);

    void showFirst(bool first);

private:
    QWidget* first_;
    QWidget* second_;
};
