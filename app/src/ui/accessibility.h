// Accessible interfaces of the window's own widget kinds, so that screen readers and
// keyboard users reach the steppers and the spinner by their names.
#pragma once

// Installs the factory; call once, before any window is shown.
void install_accessibility();
