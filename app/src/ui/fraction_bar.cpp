/*
 * Shows a fraction as a bar of 1000 steps without text, at a fixed size.
 */
#include "fraction_bar.h"

#include <cmath>

namespace {

constexpr int steps = 1000;

}  // namespace

FractionBar::FractionBar(QWidget* parent) : QProgressBar(parent) {
    setRange(0, steps);
    setTextVisible(false);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setValue(0);
}

void FractionBar::setFraction(double fraction) {
    // The negated test also empties the bar for NaN; 0.4 gives 400 steps.
    if (!(fraction > 0.0)) {
        setValue(0);
    } else if (fraction >= 1.0) {
        setValue(steps);
    } else {
        setValue(static_cast<int>(std::lround(fraction * steps)));
    }
}
