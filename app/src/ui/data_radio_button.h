// A radio button whose mark only the data sets: a click reports itself and leaves the
// mark as it was, so the button shows selected exactly while the bound value is its own.
#pragma once

#include <QRadioButton>

class DataRadioButton : public QRadioButton {
    Q_OBJECT

public:
    explicit DataRadioButton(const QString& text, QWidget* parent = nullptr);

protected:
    void nextCheckState() override;
};
