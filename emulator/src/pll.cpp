/*
 * Tries every divider pair in turn and answers true at the first product that lands on the
 * oscillator grid; the order of the search only decides which pair is found first.
 */
#include "pll.h"

namespace korvel::emulator {

bool pll_can_make(std::int64_t frequency) {
    constexpr std::int64_t oscillator_min = 1'800'000'000;
    constexpr std::int64_t oscillator_max = 2'200'000'000;
    constexpr std::int64_t oscillator_step = 10'000'000;
    // With the frequency capped at 2.2 GHz the largest product, times 6 times 32, is about 4.2e11
    // and fits easily in int64. For 100 MHz, d1 2 and d2 9 give exactly 1.8 GHz.
    if (frequency <= 0 || frequency > oscillator_max) return false;
    for (std::int64_t d1 = 2; d1 <= 6; ++d1) {
        for (std::int64_t d2 = 1; d2 <= 32; ++d2) {
            const std::int64_t oscillator = frequency * d1 * d2;
            if (oscillator >= oscillator_min && oscillator <= oscillator_max &&
                (oscillator - oscillator_min) % oscillator_step == 0)
                return true;
        }
    }
    return false;
}

}  // namespace korvel::emulator
