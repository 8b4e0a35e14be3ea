// Carrying a board's state between the library and the window's data. Each call opens
// the board, works, and closes it again on every path; nothing stays open in between.
#pragma once

#include "app_data.h"
#include "error.h"

#include <cstdint>

// The board's identity and settings, the board count and the library version as fresh
// data. Never fails: the first failure discards everything read and gives the default
// state for `index`, "-" for the library version, a count of 1 and the error.
KorvelAppData read_device_state(std::uint64_t index);

// Writes the four settings of `state` to its board, all of them, in the order ID LED,
// trigger polarity, trigger status, clock; the first failure stops and is returned.
kr::Result<> apply_settings(const DeviceState& state);
