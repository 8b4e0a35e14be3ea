#include "clock_frequencies.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstddef>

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

// Each frequency once, ascending. Several divider pairs have one product, and so give
// the same quotients: each product is tried once per oscillator frequency.
std::vector<std::int64_t> reachable_frequencies() {
    std::array<bool, first_divider_max * second_divider_max + 1> products{};
    for (int first = first_divider_min; first <= first_divider_max; ++first) {
        for (int second = second_divider_min; second <= second_divider_max; ++second) {
            products[first * second] = true;
        }
    }
    // More room than the 1,055 quotients found, from the start: growing would copy.
    std::vector<std::int64_t> frequencies;
    frequencies.reserve(2048);
    for (std::int64_t oscillator = oscillator_min; oscillator <= oscillator_max; oscillator += oscillator_step) {
        for (std::size_t product = 1; product < products.size(); ++product) {
            if (!products[product]) {
                continue;
            }
            const double frequency = static_cast<double>(oscillator) / static_cast<double>(product);
            // A whole number: it truncates to itself (every quotient here is positive and small).
            const auto whole = static_cast<std::int64_t>(frequency);
            if (static_cast<double>(whole) == frequency) {
                frequencies.push_back(whole);
            }
        }
    }
    std::sort(frequencies.begin(), frequencies.end());
    frequencies.erase(std::unique(frequencies.begin(), frequencies.end()), frequencies.end());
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
    const auto above = std::lower_bound(valid.begin(), valid.end(), frequency);
    if (above != valid.end() && *above == frequency) {
        return;
    }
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
