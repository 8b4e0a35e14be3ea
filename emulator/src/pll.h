// Which sample-clock frequencies the board's PLL can make: an oscillator of 1.8 GHz to
// 2.2 GHz in steps of 10 MHz, divided by d1 * d2 with d1 in 2..6 and d2 in 1..32.
#pragma once

#include <cstdint>

namespace korvel::emulator {

bool pll_can_make(std::int64_t frequency);

}  // namespace korvel::emulator
