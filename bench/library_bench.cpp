// The public library against korvel-emulator in a process of its own: kr_device_get_clock
// and a whole 16 MiB firmware update, each beside the bare round trips of their message
// sizes between two processes; the first internal-clock kr_device_set_clock of a process,
// which builds the PLL frequency table, beside its goal and a later call; and a later
// call beside one with the external clock, which is not checked.
#include "bare_ping_pong.h"
#include "child_process.h"
#include "cpu_placement.h"
#include "emulator_process.h"
#include "firmware_update.h"
#include "private_runtime.h"
#include "ratio_reporter.h"

#include <korvel.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/socket.h>

namespace {

constexpr kr_clock_t internal{KR_CLOCK_SOURCE_INTERNAL, 100'000'000};
constexpr kr_clock_t external{KR_CLOCK_SOURCE_EXTERNAL, 100'000'000};

// Board 0, open.
class OpenBoard {
public:
    OpenBoard() {
        if (kr_device_open(0, &device_) != KR_RC_SUCCESS) throw std::runtime_error("cannot open board 0");
    }
    ~OpenBoard() { kr_device_close(device_); }
    OpenBoard(const OpenBoard&) = delete;
    OpenBoard& operator=(const OpenBoard&) = delete;

    kr_device* get() const { return device_; }

private:
    kr_device* device_ = nullptr;
};

// One whole update of update_image_bytes, in update_requests calls.
bool update(kr_device* device) {
    kr_update_status_t status = KR_UPDATE_STATUS_BUSY;
    kr_rc_t error = 0;
    if (kr_device_update_reset(device) != KR_RC_SUCCESS || kr_device_update_start_async(device) != KR_RC_SUCCESS ||
        kr_device_update_get_status(device, &status, &error) != KR_RC_SUCCESS || status == KR_UPDATE_STATUS_BUSY)
        return false;
    kr_update_chunk_t chunk{};
    chunk.length = update_chunk_bytes;
    for (chunk.offset = 0; chunk.offset < update_image_bytes; chunk.offset += update_chunk_bytes)
        if (kr_device_update_write(device, &chunk) != KR_RC_SUCCESS) return false;
    return kr_device_update_complete(device) == KR_RC_SUCCESS;
}

// The first internal-clock call of a fresh process, forked from this one, which has made
// none: its time comes back over the connection.
double first_internal_call_seconds() {
    const ChildProcess child([](int connection) {
        const OpenBoard board;
        // The same request with the external clock first, which is not checked: the time is
        // then the check's and one request's, not also the emulator's start of a connection
        // or this process's first run through the request path.
        for (int warm = 0; warm < 1000; ++warm) kr_device_set_clock(board.get(), &external);
        std::chrono::steady_clock::now();
        const auto start = std::chrono::steady_clock::now();
        const kr_rc_t rc = kr_device_set_clock(board.get(), &internal);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double sent = rc == KR_RC_SUCCESS ? seconds : -1;
        ::send(connection, &sent, sizeof sent, MSG_NOSIGNAL);
    });
    double seconds = -1;
    if (::recv(child.connection(), &seconds, sizeof seconds, 0) != sizeof seconds) return -1;
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    note_starting_cpus();
    const PrivateRuntime runtime;
    std::vector<RatioReporter::Pair> pairs;
    std::vector<RatioReporter::Goal> goals;

    // Registered, and so run, before any internal-clock call of this process: each child
    // makes the first one of its own.
    for (const Placement placement : placements) {
        const std::string first = benchmark_name("set_clock", "first_internal", placement);
        benchmark::RegisterBenchmark(first.c_str(), [placement](benchmark::State& state) {
            place_this_thread(placement);
            const EmulatorProcess emulator;
            for (auto _ : state) {
                const double seconds = first_internal_call_seconds();
                if (seconds < 0) state.SkipWithError("kr_device_set_clock failed");
                state.SetIterationTime(seconds);
            }
        })->Iterations(20)->UseManualTime();
        goals.push_back({first, 100e-6});
    }

    for (const Placement placement : placements) {
        // Request 13: an 8-byte request message, a reply of the result word, the status
        // word and the 16-byte clock record.
        const std::string bare_get = register_bare("get_clock", 8, 4 + 4 + sizeof(kr_clock_t), 1, placement);
        const std::string get = benchmark_name("get_clock", "kr_device_get_clock", placement);
        benchmark::RegisterBenchmark(get.c_str(), [placement](benchmark::State& state) {
            place_this_thread(placement);
            const EmulatorProcess emulator;
            const OpenBoard board;
            kr_clock_t clock{};
            for (auto _ : state) {
                if (kr_device_get_clock(board.get(), &clock) != KR_RC_SUCCESS)
                    state.SkipWithError("kr_device_get_clock failed");
                benchmark::DoNotOptimize(clock);
            }
        });
        pairs.push_back({get, bare_get});

        const std::string bare_update =
            register_bare("update_16MiB", chunk_request_bytes, chunk_reply_bytes, update_requests, placement);
        const std::string updated = benchmark_name("update_16MiB", "kr_device_update", placement);
        benchmark::RegisterBenchmark(updated.c_str(), [placement](benchmark::State& state) {
            place_this_thread(placement);
            const EmulatorProcess emulator;
            const OpenBoard board;
            for (auto _ : state)
                if (!update(board.get())) state.SkipWithError("the update failed");
        });
        pairs.push_back({updated, bare_update});

        // The same request with the external clock, which is not checked: the difference is
        // what a later frequency check costs.
        for (const kr_clock_t& clock : {internal, external}) {
            const std::string name = benchmark_name(
                "set_clock", clock.source == KR_CLOCK_SOURCE_INTERNAL ? "later_internal" : "later_external", placement);
            benchmark::RegisterBenchmark(name.c_str(), [placement, clock](benchmark::State& state) {
                place_this_thread(placement);
                const EmulatorProcess emulator;
                const OpenBoard board;
                kr_device_set_clock(board.get(), &clock);
                for (auto _ : state)
                    if (kr_device_set_clock(board.get(), &clock) != KR_RC_SUCCESS)
                        state.SkipWithError("kr_device_set_clock failed");
            });
        }
        const std::string later = benchmark_name("set_clock", "later_internal", placement);
        pairs.push_back({benchmark_name("set_clock", "first_internal", placement), later});
        pairs.push_back({later, benchmark_name("set_clock", "later_external", placement)});
    }

    benchmark::Initialize(&argc, argv);
    std::printf("pinned: %s; unpinned: %s\n", describe(Placement::pinned).c_str(),
                describe(Placement::unpinned).c_str());
    RatioReporter reporter(pairs, goals);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
