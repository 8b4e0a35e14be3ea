// A one-line text box that shows a number and turns edited text back into one. A change
// that would leave text it does not accept is refused at once; the edited value is handed
// on at Enter, Tab or focus loss; Escape shows the value's text again and gives up focus.
#pragma once

#include <QLineEdit>

#include <functional>
#include <optional>

class NumberBox : public QLineEdit {
    Q_OBJECT

public:
    using Format = std::function<QString(double)>;
    using Parse = std::function<std::optional<double>(const QString&)>;

    NumberBox(Format format, Parse parse, QWidget* parent = nullptr);

    // The value to show; text being edited stays until the edit ends.
    void setValue(double value);
    double value() const { return value_; }

signals:
    // An edit ended with this value.
    void edited(double value);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void finishEdit();
    void showValue();

    Format format_;
    Parse parse_;
    double value_ = 0.0;
};
