// The public library against the emulator: kr_device_get_clock against the bare round
// trip of its message sizes, and the first internal-clock kr_device_set_clock, which
// builds the PLL frequency table, against a later one.
#include "bare_ping_pong.h"
#include "private_runtime.h"
#include "ratio_reporter.h"

#include <emulator.h>
#include <korvel.h>

#include <benchmark/benchmark.h>

#include <chrono>

int main(int argc, char** argv) {
    const PrivateRuntime runtime;
    korvel::emulator::Emulator emulator;
    emulator.add_board();
    kr_device* device = nullptr;
    if (kr_device_open(0, &device) != KR_RC_SUCCESS) return 1;
    const kr_clock_t internal{KR_CLOCK_SOURCE_INTERNAL, 100'000'000};

    // Request 13: an 8-byte request message, a reply of the result word, the status
    // word and the 16-byte clock record.
    benchmark::RegisterBenchmark("get_clock/bare", [](benchmark::State& state) {
        BarePingPong ping_pong(8, 4 + 4 + sizeof(kr_clock_t));
        for (auto _ : state) benchmark::DoNotOptimize(ping_pong.round_trip());
    });
    benchmark::RegisterBenchmark("get_clock/kr_device_get_clock", [device](benchmark::State& state) {
        kr_clock_t clock{};
        for (auto _ : state) {
            if (kr_device_get_clock(device, &clock) != KR_RC_SUCCESS) state.SkipWithError("kr_device_get_clock failed");
            benchmark::DoNotOptimize(clock);
        }
    });
    // Registered, and so run, before any other internal-clock call of the process; one
    // iteration and one repetition, as there is only one first call.
    benchmark::RegisterBenchmark("set_clock/first_internal",
                                 [device, internal](benchmark::State& state) {
                                     for (auto _ : state) {
                                         const auto start = std::chrono::steady_clock::now();
                                         const kr_rc_t rc = kr_device_set_clock(device, &internal);
                                         state.SetIterationTime(
                                             std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
                                                 .count());
                                         if (rc != KR_RC_SUCCESS) state.SkipWithError("kr_device_set_clock failed");
                                     }
                                 })
        ->Iterations(1)
        ->Repetitions(1)
        ->UseManualTime();
    benchmark::RegisterBenchmark("set_clock/later_internal", [device, internal](benchmark::State& state) {
        for (auto _ : state) {
            if (kr_device_set_clock(device, &internal) != KR_RC_SUCCESS)
                state.SkipWithError("kr_device_set_clock failed");
        }
    });

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter({{"get_clock/kr_device_get_clock", "get_clock/bare"},
                            {"set_clock/first_internal", "set_clock/later_internal"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    kr_device_close(device);
    return 0;
}
