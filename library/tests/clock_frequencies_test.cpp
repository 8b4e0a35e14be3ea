#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <thread>
#include <vector>

#include "clock_frequencies.h"

namespace korvel {
namespace {

TEST(ValidClockFrequencies, HoldsEveryWholeQuotientOfThePll) {
    const auto& table = valid_clock_frequencies();
    EXPECT_EQ(table.size(), 2023u);
    EXPECT_TRUE(std::is_sorted(table.begin(), table.end()));
    const std::set<std::int64_t> distinct(table.begin(), table.end());
    EXPECT_EQ(distinct.size(), 863u);
    EXPECT_EQ(table.front(), 9'375'000);
    EXPECT_EQ(table.back(), 1'100'000'000);
    EXPECT_EQ(std::vector<std::int64_t>(distinct.begin(), std::next(distinct.begin(), 5)),
              (std::vector<std::int64_t>{9'375'000, 9'531'250, 9'687'500, 9'843'750, 10'000'000}));
    EXPECT_EQ(std::count(table.begin(), table.end(), 30'000'000), 18);
    for (std::int64_t f = 900'000'000; f <= 1'100'000'000; f += 5'000'000) {
        EXPECT_TRUE(distinct.contains(f)) << f;
    }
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
        EXPECT_EQ(s->size(), 2023u);
    }
}

}  // namespace
}  // namespace korvel
