// A push button with an empty margin around its face. Whether a click on the margin
// counts as a click on the button is fixed when the button is made.
#pragma once

#include <QPushButton>

class MarginButton : public QPushButton {
    Q_OBJECT

public:
    enum class MarginClicks { ignored, count };

    MarginButton(const QString& text, int margin, MarginClicks margin_clicks, QWidget* parent = nullptr);

protected:
    bool hitButton(const QPoint& pos) const override;

private:
    MarginClicks margin_clicks_;
};
