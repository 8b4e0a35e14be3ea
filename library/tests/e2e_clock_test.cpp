// Setting the clock of an emulated board: the internal clock's frequency check.
#include <gtest/gtest.h>

#include <korvel.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "emulated_boards.h"
#include "log_reader.h"

namespace korvel::test {
namespace {

// Each test gets a fresh emulated board and opens it as index 0. board is declared before device
// because members start in declaration order, and the open needs the board to exist already.
class Clock : public EndToEnd {
protected:
    std::shared_ptr<emulator::Board> board = emulator.add_board();
    OpenBoard device{0};

    // Counts the board's recorded requests with code 14. The tests below expect exactly one per
    // set-clock call that the library passes on to the driver.
    std::size_t clock_requests() const {
        const auto requests = board->state().requests;
        return static_cast<std::size_t>(std::count(requests.begin(), requests.end(), 14u));
    }
};

TEST_F(Clock, InternalFrequencyIsHeldToWhatThePllCanMake) {
    struct Case {
        std::int64_t frequency;
        kr_rc_t result;
        std::string logged;  // after "Invalid clock frequency: "; empty when accepted
    };
    // The internal source accepts 9375000 to 1100000000 Hz, but only some values between them. An
    // in-range refusal names the nearest accepted value below and above: 9400000 gives 9375000 and
    // 9531250. Both int64 limits must get the plain min or max message.
    const Case cases[] = {
        {9'375'000, KR_RC_SUCCESS, ""},
        {1'100'000'000, KR_RC_SUCCESS, ""},
        {30'000'000, KR_RC_SUCCESS, ""},
        {9'374'999, -13, "9374999Hz. Min frequency is 9375000Hz"},
        {0, -13, "0Hz. Min frequency is 9375000Hz"},
        {-100'000'000, -13, "-100000000Hz. Min frequency is 9375000Hz"},
        {std::numeric_limits<std::int64_t>::min(), -13, "-9223372036854775808Hz. Min frequency is 9375000Hz"},
        {1'100'000'001, -13, "1100000001Hz. Max frequency is 1100000000Hz"},
        {std::numeric_limits<std::int64_t>::max(), -13, "9223372036854775807Hz. Max frequency is 1100000000Hz"},
        {9'400'000, -13, "9400000Hz. Try 9375000Hz or 9531250Hz"},
        {800'000'000, -13, "800000000Hz. Try 730000000Hz or 900000000Hz"},
        {123'456'789, -13, "123456789Hz. Try 123125000Hz or 123750000Hz"},
        {156'250'000, -13, "156250000Hz. Try 155000000Hz or 157500000Hz"},
        {1'099'999'999, -13, "1099999999Hz. Try 1095000000Hz or 1100000000Hz"},
        {122'880'000, -13, "122880000Hz. Try 122500000Hz or 123125000Hz"},
    };
    std::vector<std::string> expected;
    std::size_t sent = 0;
    for (const auto& c : cases) {
        const kr_clock_t clock{KR_CLOCK_SOURCE_INTERNAL, c.frequency};
        EXPECT_EQ(kr_device_set_clock(device, &clock), c.result) << c.frequency;
        if (c.logged.empty()) {
            ++sent;
            kr_clock_t held{};
            // An accepted frequency reaches the board as the raw bytes of a kr_clock_t, so they
            // are copied back into one to compare the frequency.
            std::memcpy(&held, board->state().clock.data(), sizeof held);
            EXPECT_EQ(held.frequency, c.frequency);
        } else {
            expected.push_back("[kr_device_set_clock] Error: Korvel:-13, Invalid clock frequency: " + c.logged +
                               ": invalid_frequency");
        }
        // Checked after every case: a refused frequency must send no request, so the count grows
        // only when a frequency is accepted.
        EXPECT_EQ(clock_requests(), sent) << c.frequency;
    }
    EXPECT_EQ(logged_messages(), expected);
}

TEST_F(Clock, AnySourceButInternalGoesToTheDriverUnchecked) {
    const std::int32_t sources[] = {KR_CLOCK_SOURCE_EXTERNAL, 2, -1};
    const std::int64_t frequencies[] = {0, -5, 122'880'000};
    std::vector<kr_rc_t> results;
    for (const auto source : sources) {
        for (const auto frequency : frequencies) {
            kr_clock_t clock{};
            // The raw 32-bit value is copied into source, so values such as 2 and -1, which match
            // no source constant, can still be sent.
            std::memcpy(&clock.source, &source, sizeof source);
            clock.frequency = frequency;
            results.push_back(kr_device_set_clock(device, &clock));
        }
    }
    // All nine calls reach the driver, including frequencies of 0 and -5 that the internal check
    // would refuse.
    EXPECT_EQ(clock_requests(), std::size(sources) * std::size(frequencies));
    // The emulated driver takes any external frequency and refuses unknown sources.
    EXPECT_EQ(results, (std::vector<kr_rc_t>{0, 0, 0, -9, -9, -9, -9, -9, -9}));
}

}  // namespace
}  // namespace korvel::test
