// Several threads in the library at once, on their own handles and on one shared handle.
#include <gtest/gtest.h>

#include <korvel.h>

#include <barrier>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "emulated_boards.h"
#include "log_reader.h"

namespace korvel::test {
namespace {

// Number of calls each worker makes in a row.
constexpr int rounds = 200;

// Starts one thread per function and returns once all have finished. The barrier holds every
// thread until all exist, so the calls overlap instead of running one after another. w is captured
// by reference, which holds because work outlives the joins.
void run_together(const std::vector<std::function<void()>>& work) {
    std::barrier start(static_cast<std::ptrdiff_t>(work.size()));
    std::vector<std::thread> threads;
    for (const auto& w : work) {
        threads.emplace_back([&] {
            start.arrive_and_wait();
            w();
        });
    }
    for (auto& t : threads) {
        t.join();
    }
}

class Concurrency : public EndToEnd {
protected:
    // Two boards with distinct serials, the second with its own driver version, so an answer from
    // the wrong board or to the wrong request shows up as a mismatch.
    void SetUp() override {
        emulator::BoardConfig config;
        config.serial = "KRV-A";
        emulator.add_board(config);
        config.serial = "KRV-B";
        config.driver_version = {9, 9, 9, "9.9.9"};
        emulator.add_board(config);
    }

    // Reads the serial again and again; every answer must be the board's own.
    static std::function<void()> read_serials(kr_device* device, std::string expected) {
        return [device, expected] {
            for (int i = 0; i < rounds; ++i) {
                // The buffer has 33 bytes but only 32 are offered, so a final zero is kept and the
                // serial reads as a terminated string.
                char serial[33] = {};
                // On failure an ASSERT returns from this lambda, which ends only this worker's
                // loop.
                ASSERT_EQ(kr_device_get_serial(device, serial, 32), KR_RC_SUCCESS);
                ASSERT_EQ(std::string(serial), expected);
            }
        };
    }

    static std::function<void()> read_driver_versions(kr_device* device, std::string expected) {
        return [device, expected] {
            for (int i = 0; i < rounds; ++i) {
                kr_version_t version{};
                ASSERT_EQ(kr_device_get_driver_version(device, &version), KR_RC_SUCCESS);
                ASSERT_EQ(std::string(version.text), expected);
            }
        };
    }
};

TEST_F(Concurrency, TwoThreadsOnTwoHandlesGetTheirOwnAnswers) {
    OpenBoard a(0);
    OpenBoard b(1);
    run_together({read_serials(a, "KRV-A"), read_serials(b, "KRV-B")});
}

TEST_F(Concurrency, TwoThreadsOnOneHandleGetTheirOwnAnswers) {
    OpenBoard b(1);
    run_together({read_serials(b, "KRV-B"), read_driver_versions(b, "9.9.9")});
}

// Four threads start at once, two per handle. On each handle 250000000 Hz is accepted and
// 800000000 Hz refused, and the log must hold exactly one refusal line per handle.
TEST_F(Concurrency, FirstInternalClockCallsFromSeveralThreadsAtOnceAllGetTheirAnswer) {
    OpenBoard a(0);
    OpenBoard b(1);
    std::vector<std::function<void()>> work;
    for (kr_device* device : {static_cast<kr_device*>(a), static_cast<kr_device*>(b)}) {
        work.push_back([device] {
            const kr_clock_t clock{KR_CLOCK_SOURCE_INTERNAL, 250'000'000};
            EXPECT_EQ(kr_device_set_clock(device, &clock), KR_RC_SUCCESS);
        });
        work.push_back([device] {
            const kr_clock_t clock{KR_CLOCK_SOURCE_INTERNAL, 800'000'000};
            EXPECT_EQ(kr_device_set_clock(device, &clock), KR_RC_INVALID_FREQUENCY);
        });
    }
    run_together(work);
    const std::string refused = "[kr_device_set_clock] Error: Korvel:-13, Invalid clock frequency: 800000000Hz. "
                                "Try 730000000Hz or 900000000Hz: invalid_frequency";
    EXPECT_EQ(logged_messages(), (std::vector<std::string>{refused, refused}));
}

}  // namespace
}  // namespace korvel::test
