/*
 * These tests check the table of valid clock frequencies against a brute-force list of every whole
 * frequency the PLL can produce. The oscillator runs from 1.8 to 2.2 GHz in 10 MHz steps, and it
 * is divided by a first divider of 2–6 and a second of 1–32. The table must hold each such
 * frequency once, in ascending order. A second test builds the table from four threads at the same
 * time and requires them all to get the same single instance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "clock_frequencies.h"

namespace korvel {
namespace {

// Every whole quotient of the PLL's oscillator by its two dividers, combination by
// combination, with how often each comes out.
std::map<std::int64_t, int> whole_quotients() {
    // Keying a map by frequency sorts the frequencies and removes duplicates, and the count
    // records how many divider combinations produce each one.
    std::map<std::int64_t, int> quotients;
    // 41 oscillator steps × 5 × 32 make 6,560 combinations, and 2,023 of them produce whole
    // quotients.
    for (std::int64_t oscillator = 1'800'000'000; oscillator <= 2'200'000'000; oscillator += 10'000'000) {
        for (int first = 2; first <= 6; ++first) {
            for (int second = 1; second <= 32; ++second) {
                const double frequency = static_cast<double>(oscillator) / (first * second);
                // A quotient that is not whole lies at least 1/192 away from any integer, which is
                // far more than the spacing of doubles at this size. So the floor/ceil test cannot
                // mistake a fraction for a whole number.
                if (std::floor(frequency) == std::ceil(frequency)) {
                    ++quotients[static_cast<std::int64_t>(frequency)];
                }
            }
        }
    }
    return quotients;
}

TEST(ValidClockFrequencies, HoldsEveryWholeQuotientOfThePllOnceInOrder) {
    const auto& table = valid_clock_frequencies();
    const auto quotients = whole_quotients();
    std::vector<std::int64_t> expected;
    int combinations = 0;
    for (const auto& [frequency, count] : quotients) {
        expected.push_back(frequency);
        combinations += count;
    }
    // 30 MHz alone arises in 18 ways, and the 2,023 whole quotients reduce to 863 distinct
    // frequencies.
    EXPECT_EQ(combinations, 2023);
    EXPECT_EQ(quotients.at(30'000'000), 18);
    EXPECT_EQ(table, expected);
    EXPECT_EQ(table.size(), 863u);

    const std::set<std::int64_t> distinct(table.begin(), table.end());
    // The lowest frequency is 1.8 GHz / (6·32) = 9.375 MHz, and the highest is 2.2 GHz / 2.
    EXPECT_EQ(table.front(), 9'375'000);
    EXPECT_EQ(table.back(), 1'100'000'000);
    EXPECT_EQ(std::vector<std::int64_t>(distinct.begin(), std::next(distinct.begin(), 5)),
              (std::vector<std::int64_t>{9'375'000, 9'531'250, 9'687'500, 9'843'750, 10'000'000}));
    // With dividers 2 and 1, the frequency is the oscillator over 2, giving every 5 MHz step from
    // 900 MHz to 1.1 GHz.
    for (std::int64_t f = 900'000'000; f <= 1'100'000'000; f += 5'000'000) {
        EXPECT_TRUE(distinct.contains(f)) << f;
    }
    // No valid frequency lies above 730 MHz and below 900 MHz.
    EXPECT_EQ(distinct.upper_bound(730'000'000), distinct.find(900'000'000));
    for (const std::int64_t f : {10'000'000, 50'000'000, 62'500'000, 80'000'000, 100'000'000, 125'000'000,
                                 160'000'000, 200'000'000, 250'000'000, 500'000'000, 1'000'000'000}) {
        EXPECT_TRUE(distinct.contains(f)) << f;
    }
    EXPECT_FALSE(distinct.contains(122'880'000));
}

TEST(ValidClockFrequencies, IsBuiltOnceWhenSeveralThreadsNeedItFirst) {
    std::vector<const std::vector<std::int64_t>*> seen(4);
    std::vector<std::thread> threads;
    for (auto& s : seen) {
        threads.emplace_back([&s] { s = &valid_clock_frequencies(); });
    }
    for (auto& t : threads) {
        t.join();
    }
    for (const auto* s : seen) {
        EXPECT_EQ(s, &valid_clock_frequencies());
        EXPECT_EQ(s->size(), 863u);
    }
}

}  // namespace
}  // namespace korvel
