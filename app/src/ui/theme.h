// The window's colours: nineteen named slots, turned once into the application's palette
// and style sheet before the window is first laid out.
#pragma once

class QApplication;

// Must run before any window is made; widgets made afterwards draw with these colours.
void apply_theme(QApplication& app);
