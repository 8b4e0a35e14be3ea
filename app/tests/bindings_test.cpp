/*
 * Tests the bindings between widget doubles and the data: the device index, clock source, update
 * progress and frequency in megahertz. Each put is checked on edge values such as NaN, infinities,
 * signed zero and the limits of the integer fields, and each get on exact results. Every round
 * trip of get then put, which the toolkit runs for an event that edits nothing, is checked on
 * whether it leaves the data as it was.
 */
#include "bindings.h"

#include "sample_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr std::uint64_t max_index = std::numeric_limits<std::uint64_t>::max();
constexpr std::int64_t max_hz = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t min_hz = std::numeric_limits<std::int64_t>::min();

// What the toolkit does for an event that edits nothing: get, then put of that value.
template <class Binding>
void untouched_event(KorvelAppData& data) {
    Binding::put(data, Binding::get(data));
}

TEST(DeviceIndexBinding, PutTruncatesAndSaturates) {
    // Put truncates toward zero, turns NaN and every negative into 0, and saturates at or above
    // 2^64; 2^63 and 2^64 - 2048, the largest double below 2^64, convert exactly.
    const std::pair<double, std::uint64_t> rows[] = {
        {std::nan(""), 0},
        {-0.0, 0},
        {-0.5, 0},
        {-1.0, 0},
        {-inf, 0},
        {2.9, 2},
        {3.99, 3},
        {42.0, 42},
        {9223372036854775808.0, 9223372036854775808u},
        {18446744073709549568.0, 18446744073709549568u},  // 2^64 - 2048
        {18446744073709551616.0, max_index},              // 2^64
        {inf, max_index},
    };
    for (const auto& [value, index] : rows) {
        KorvelAppData data = sample_data();
        device_index_binding::put(data, value);
        EXPECT_EQ(data.pending_state.device_index, index) << value;
    }
}

TEST(DeviceIndexBinding, StepsAndRoundTrips) {
    KorvelAppData data = sample_data();
    // From index 0, get gives 0.0, the step gives -1.0, and put clamps it back to 0.
    device_index_binding::put(data, device_index_binding::get(data) - 1.0);
    EXPECT_EQ(data.pending_state.device_index, 0u) << "a step down from 0 must not wrap";
    data.pending_state.device_index = 41;
    device_index_binding::put(data, device_index_binding::get(data) + 1.0);
    EXPECT_EQ(data.pending_state.device_index, 42u);

    // The largest index has no exact double: get rounds it up to 2^64, and put saturates that back
    // to the largest index, so an untouched event keeps it.
    data.pending_state.device_index = max_index;
    EXPECT_EQ(device_index_binding::get(data), 18446744073709551616.0);
    untouched_event<device_index_binding>(data);
    EXPECT_EQ(data.pending_state.device_index, max_index);

    // Above 2^53 a double skips odd integers: get gives 2^53, and the untouched event writes 2^53
    // back, one below the stored index, while only pending_state changes.
    data.pending_state.device_index = 9007199254740993u;  // 2^53 + 1
    EXPECT_EQ(device_index_binding::get(data), 9007199254740992.0);
    untouched_event<device_index_binding>(data);
    EXPECT_EQ(data.pending_state.device_index, 9007199254740992u);
    EXPECT_EQ(data.current_state, sample_data().current_state);
}

TEST(ClockSourceBinding, TouchesOnlyTheSource) {
    KorvelAppData data = sample_data();
    const KorvelAppData before = data;
    EXPECT_EQ(clock_source_binding::get(data), KR_CLOCK_SOURCE_INTERNAL);
    clock_source_binding::put(data, KR_CLOCK_SOURCE_INTERNAL);
    EXPECT_TRUE(same(before, data));
    clock_source_binding::put(data, KR_CLOCK_SOURCE_EXTERNAL);
    EXPECT_EQ(data.pending_state.clock.source, KR_CLOCK_SOURCE_EXTERNAL);
    EXPECT_EQ(data.pending_state.clock.frequency, before.pending_state.clock.frequency);
    EXPECT_EQ(data.current_state, before.current_state);
}

TEST(UpdateProgressBinding, GivesTheFractionUnchangedAndPutsNothing) {
    KorvelAppData data = sample_data();
    // With the sample's idle state, get gives positive 0.0; fractions outside 0 to 1 pass through
    // as they are, and put changes nothing.
    EXPECT_EQ(update_progress_binding::get(data), 0.0);
    EXPECT_FALSE(std::signbit(update_progress_binding::get(data)));
    for (double fraction : {0.5, -0.25, 1.5}) {
        data.update_state = Updating{fraction};
        EXPECT_EQ(update_progress_binding::get(data), fraction);
    }
    const KorvelAppData before = data;
    update_progress_binding::put(data, 0.75);
    EXPECT_TRUE(same(before, data));
}

TEST(FrequencyMhzBinding, GetDividesByAMillion) {
    KorvelAppData data = sample_data();
    const std::pair<std::int64_t, double> rows[] = {
        {50'000'000, 50.0}, {12'400'000, 12.4}, {9'375'000, 9.375}, {249, 0.000249}, {16'080'000, 16.08},
    };
    for (const auto& [hz, mhz] : rows) {
        data.pending_state.clock.frequency = hz;
        EXPECT_EQ(frequency_mhz_binding::get(data), mhz) << hz;
    }
}

TEST(FrequencyMhzBinding, PutRoundsToTheNearestHertzAndSaturates) {
    // Put rounds to the nearest hertz, a half away from zero (5e-7 MHz gives 1 Hz, -5e-7 gives -1
    // Hz), saturates to the int64 limits and turns NaN into 0; the source stays as the sample has
    // it.
    const std::pair<double, std::int64_t> rows[] = {
        {12.5, 12'500'000},
        {10.000001, 10'000'001},
        {16.08, 16'080'000},
        {16.24, 16'240'000},
        {0.000001, 1},
        {0.0000005, 1},
        {-0.0000005, -1},
        {0.0000004, 0},
        {-1.0, -1'000'000},
        {1e13, max_hz},
        {inf, max_hz},
        {9223372036854.775, max_hz},
        {-inf, min_hz},
        {-1e13, min_hz},
        {std::nan(""), 0},
    };
    for (const auto& [mhz, hz] : rows) {
        KorvelAppData data = sample_data();
        frequency_mhz_binding::put(data, mhz);
        EXPECT_EQ(data.pending_state.clock.frequency, hz) << mhz;
        EXPECT_EQ(data.pending_state.clock.source, KR_CLOCK_SOURCE_INTERNAL);
    }
}

TEST(FrequencyMhzBinding, AnEventThatEditsNothingKeepsTheFrequency) {
    const std::int64_t kept[] = {16'080'000, 16'240'000, 16'400'000, 16'560'000, 16'720'000, 512'012'000, 249,
                                 9'375'000,  12'400'000, 0,          -1,         max_hz,     min_hz};
    for (std::int64_t hz : kept) {
        KorvelAppData data = sample_data();
        data.pending_state.clock.frequency = hz;
        const KorvelAppData before = data;
        // Two untouched events in a row must leave the data unchanged, the int64 limits included.
        untouched_event<frequency_mhz_binding>(data);
        untouched_event<frequency_mhz_binding>(data);
        EXPECT_TRUE(same(before, data)) << hz << " became " << data.pending_state.clock.frequency;
    }
    // Below 2^51 Hz every value comes back; sample them across the whole range.
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    for (int i = 0; i < 200'000; ++i) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        // bits runs from 1 to 51: the top six bits give 0 to 63, and modulo 51 that becomes 0 to
        // 50.
        const int bits = 1 + static_cast<int>((state >> 58) % 51);
        // The magnitude stays below 2^bits, so at most 2^51 - 1, and every odd i makes it
        // negative.
        const auto hz = static_cast<std::int64_t>((state >> 7) & ((std::uint64_t{1} << bits) - 1)) * (i % 2 ? -1 : 1);
        KorvelAppData data = sample_data();
        data.pending_state.clock.frequency = hz;
        untouched_event<frequency_mhz_binding>(data);
        // ASSERT ends the test at the first value that does not come back.
        ASSERT_EQ(data.pending_state.clock.frequency, hz);
    }
}

TEST(FrequencyMhzBinding, StepperStepsByOneMegahertz) {
    const std::tuple<std::int64_t, double, std::int64_t> rows[] = {
        {50'000'000, +1.0, 51'000'000},
        {50'000'000, -1.0, 49'000'000},
        {0, -1.0, -1'000'000},
        {16'080'000, -1.0, 15'080'000},
        {16'080'000, +1.0, 17'080'000},
    };
    for (const auto& [from, step, to] : rows) {
        KorvelAppData data = sample_data();
        data.pending_state.clock.frequency = from;
        // A step is get plus or minus 1.0 MHz, then put; unlike the index, the frequency goes
        // below zero, so 0 steps down to -1'000'000 Hz.
        frequency_mhz_binding::put(data, frequency_mhz_binding::get(data) + step);
        EXPECT_EQ(data.pending_state.clock.frequency, to) << from << " " << step;
    }
}

}  // namespace
