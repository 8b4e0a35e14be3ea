// The window's content, built once; everything that changes on screen changes through
// the data.
#pragma once

#include "window_data.h"

#include <QString>

#include <functional>

class QWidget;

// A column of fifteen children: the board's index and identity, the pending settings,
// the firmware update, and at the bottom the last error and "Apply".
// `open_firmware_file` is the click action of "Update Firmware".
QWidget* ui_builder(WindowData& data, std::function<void()> open_firmware_file);

// A row of the caption, in a box 150 wide, and the value.
QWidget* labeled_row(const QString& caption, QWidget* value);
