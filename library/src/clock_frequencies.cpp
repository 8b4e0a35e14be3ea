#include "clock_frequencies.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "failures.h"

namespace korvel {

namespace {

// The PLL's oscillator and its two output dividers.
constexpr std::int64_t oscillator_min = 1'800'000'000;
constexpr std::int64_t oscillator_max = 2'200'000'000;
constexpr std::int64_t oscillator_step = 10'000'000;
constexpr int first_divider_min = 2;
constexpr int first_divider_max = 6;
constexpr int second_divider_min = 1;
constexpr int second_divider_max = 32;

std::vector<std::int64_t> reachable_frequencies() {
    std::vector<std::int64_t> frequencies;
    for (std::int64_t oscillator = oscillator_min; oscillator <= oscillator_max; oscillator += oscillator_step) {
        for (int first = first_divider_min; first <= first_divider_max; ++first) {
            for (int second = second_divider_min; second <= second_divider_max; ++second) {
                const double frequency = static_cast<double>(oscillator) / (first * second);
                if (std::floor(frequency) == std::ceil(frequency)) {
                    frequencies.push_back(static_cast<std::int64_t>(frequency));
                }
            }
        }
    }
    std::sort(frequencies.begin(), frequencies.end());
    return frequencies;
}

}  // namespace

const std::vector<std::int64_t>& valid_clock_frequencies() {
    // Published whole by the once-only initialisation; a build that throws is not kept.
    static const std::vector<std::int64_t> frequencies = reachable_frequencies();
    return frequencies;
}

void check_internal_clock_frequency(std::int64_t frequency) {
    const auto& valid = valid_clock_frequencies();
    if (std::find(valid.begin(), valid.end(), frequency) != valid.end()) {
        return;
    }
    const auto above = std::lower_bound(valid.begin(), valid.end(), frequency);
    if (above == valid.end()) {
        fail(KR_RC_INVALID_FREQUENCY,
             fmt::format("Invalid clock frequency: {}Hz. Max frequency is {}Hz", frequency, valid.back()));
    }
    if (above == valid.begin()) {
        fail(KR_RC_INVALID_FREQUENCY,
             fmt::format("Invalid clock frequency: {}Hz. Min frequency is {}Hz", frequency, valid.front()));
    }
    fail(KR_RC_INVALID_FREQUENCY,
         fmt::format("Invalid clock frequency: {}Hz. Try {}Hz or {}Hz", frequency, *(above - 1), *above));
}

}  // namespace korvel
