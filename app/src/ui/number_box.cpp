#include "number_box.h"

#include <QKeyEvent>
#include <QValidator>

namespace {

// Lets through only changes that leave text the box accepts.
class AcceptedText : public QValidator {
public:
    AcceptedText(NumberBox::Parse parse, QObject* parent) : QValidator(parent), parse_(std::move(parse)) {}

    State validate(QString& input, int&) const override {
        return parse_(input) ? Acceptable : Invalid;
    }

private:
    NumberBox::Parse parse_;
};

}  // namespace

NumberBox::NumberBox(Format format, Parse parse, QWidget* parent)
    : QLineEdit(parent), format_(std::move(format)), parse_(std::move(parse)) {
    setValidator(new AcceptedText(parse_, this));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QLineEdit::editingFinished, this, &NumberBox::finishEdit);
    showValue();
}

void NumberBox::setValue(double value) {
    value_ = value;
    if (!isModified()) {
        showValue();
    }
}

void NumberBox::showValue() {
    const QString text = format_(value_);
    if (this->text() != text) {
        setText(text);
        // A text wider than the box shows its beginning, where a minus sign stands.
        setCursorPosition(0);
    }
    setModified(false);
}

void NumberBox::finishEdit() {
    if (!isModified()) {
        return;
    }
    setModified(false);
    if (const auto parsed = parse_(text())) {
        emit edited(*parsed);
    }
    // Whatever the edit did to the data, the box shows what the data now holds.
    showValue();
}

void NumberBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        showValue();
        clearFocus();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
