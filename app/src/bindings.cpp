/*
 * Conversions between the doubles widgets use and the integer fields of pending_state. Each
 * conversion clamps out-of-range and NaN input before casting, and rounds or truncates as its
 * header states.
 */
#include "bindings.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Both powers of two are exact doubles, and each value is compared against them before a cast,
// because casting an out-of-range double to an integer is undefined.
constexpr double two_to_63 = 9223372036854775808.0;
constexpr double two_to_64 = 18446744073709551616.0;
constexpr double hertz_per_megahertz = 1'000'000.0;

}  // namespace

double device_index_binding::get(const KorvelAppData& data) {
    return static_cast<double>(data.pending_state.device_index);
}

void device_index_binding::put(KorvelAppData& data, double value) {
    std::uint64_t index;
    // NaN is tested first because every comparison with NaN is false. For example, -0.5 gives 0
    // and 3.9 gives 3.
    if (std::isnan(value) || value < 0.0) {
        index = 0;
    } else if (value >= two_to_64) {
        index = std::numeric_limits<std::uint64_t>::max();
    } else {
        index = static_cast<std::uint64_t>(value);
    }
    data.pending_state.device_index = index;
}

kr_clock_source_t clock_source_binding::get(const KorvelAppData& data) {
    return data.pending_state.clock.source;
}

void clock_source_binding::put(KorvelAppData& data, kr_clock_source_t value) {
    data.pending_state.clock.source = value;
}

double update_progress_binding::get(const KorvelAppData& data) {
    if (const auto* updating = std::get_if<Updating>(&data.update_state)) {
        return updating->progress;
    }
    return 0.0;
}

// Progress comes from update commands, not from the widget, so put ignores the value.
void update_progress_binding::put(KorvelAppData&, double) {}

double frequency_mhz_binding::get(const KorvelAppData& data) {
    // A division, not a multiplication by 1e-6: that would give 12.399999999999999 for
    // 12,400,000 Hz.
    return static_cast<double>(data.pending_state.clock.frequency) / hertz_per_megahertz;
}

void frequency_mhz_binding::put(KorvelAppData& data, double mhz) {
    // Rounding, not truncation: 16.08 MHz is 16,079,999.999999998 Hz as a double, and
    // must come back as the 16,080,000 Hz it was shown from.
    const double hertz = mhz * hertz_per_megahertz;
    std::int64_t frequency;
    if (std::isnan(hertz)) {
        frequency = 0;
    } else if (hertz >= two_to_63) {
        frequency = std::numeric_limits<std::int64_t>::max();
    } else if (hertz < -two_to_63) {
        frequency = std::numeric_limits<std::int64_t>::min();
    } else {
        frequency = static_cast<std::int64_t>(std::round(hertz));
    }
    data.pending_state.clock.frequency = frequency;
}
