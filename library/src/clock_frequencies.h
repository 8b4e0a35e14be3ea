// The internal clock: every frequency the board's PLL can make, and the check of a
// requested one against them.
#pragma once

#include <cstdint>
#include <vector>

namespace korvel {

// Ascending, each once; built by the first call, once per process.
const std::vector<std::int64_t>& valid_clock_frequencies();

// Raises invalid_frequency, with the nearest frequencies the PLL can make in its text,
// unless `frequency` is one of them.
void check_internal_clock_frequency(std::int64_t frequency);

}  // namespace korvel
