// Requests through the Linux stand-in to korvel-emulator in a process of its own, each
// beside the bare round trips of the same message sizes between two processes: the ratio
// is what the stand-in, the emulator's server and its board model add to the kernel's
// round trip. Then the emulator's memory over many requests and over one update.
#include "bare_ping_pong.h"
#include "cpu_placement.h"
#include "emulator_process.h"
#include "firmware_update.h"
#include "private_runtime.h"
#include "ratio_reporter.h"

#include "driver_requests.h"
#include "platform.h"
#include "platform/wire.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform = korvel::platform;
using korvel::Request;

namespace {

// An open connection to the board of an emulator process.
class StandInBoard {
public:
    explicit StandInBoard(const EmulatorProcess& emulator)
        : handle_(platform::create_file_w(emulator.socket_path().wstring().c_str(),
                                          platform::generic_read | platform::generic_write,
                                          platform::file_share_read | platform::file_share_write,
                                          platform::open_existing, platform::file_attribute_normal)) {
        if (handle_ == platform::invalid_handle_value()) throw std::runtime_error("cannot open the board");
    }
    ~StandInBoard() { platform::close_handle(handle_); }
    StandInBoard(const StandInBoard&) = delete;
    StandInBoard& operator=(const StandInBoard&) = delete;

    // Request `r`; the output holds the status word and the payload. False when the
    // call fails or the board answers with a non-zero status word.
    bool request(Request r, std::span<const std::uint8_t> input = {}) {
        output_.resize(korvel::status_word_size + korvel::shape_of(r).payload);
        std::uint32_t returned = 0;
        return platform::device_io_control(handle_, korvel::ioctl_code(r), input.empty() ? nullptr : input.data(),
                                           static_cast<std::uint32_t>(input.size()), output_.data(),
                                           static_cast<std::uint32_t>(output_.size()), &returned) &&
               korvel::wire::get_u32(output_.data()) == 0;
    }

    std::uint32_t output_word(std::size_t index) const { return korvel::wire::get_u32(output_.data() + 4 * index); }

    // One whole update of update_image_bytes, in update_requests requests.
    bool update() {
        if (!request(Request::update_reset) || !request(Request::update_start_async)) return false;
        if (!request(Request::update_get_status) || output_word(1) == KR_UPDATE_STATUS_BUSY) return false;
        kr_update_chunk_t chunk{};
        chunk.length = update_chunk_bytes;
        const std::span input(reinterpret_cast<const std::uint8_t*>(&chunk), sizeof chunk);
        for (chunk.offset = 0; chunk.offset < update_image_bytes; chunk.offset += update_chunk_bytes)
            if (!request(Request::update_write, input)) return false;
        return request(Request::update_complete);
    }

private:
    platform::Handle handle_;
    std::vector<std::uint8_t> output_;
};

// One request `r` an iteration.
void register_request(const std::string& measured, Request r, Placement placement) {
    benchmark::RegisterBenchmark(measured.c_str(), [=](benchmark::State& state) {
        place_this_thread(placement);
        const EmulatorProcess emulator;
        StandInBoard board(emulator);
        const std::vector<std::uint8_t> input(korvel::shape_of(r).data);
        for (auto _ : state)
            if (!board.request(r, input)) state.SkipWithError("the request failed");
    });
}

void register_update(const std::string& measured, Placement placement) {
    benchmark::RegisterBenchmark(measured.c_str(), [=](benchmark::State& state) {
        place_this_thread(placement);
        const EmulatorProcess emulator;
        StandInBoard board(emulator);
        for (auto _ : state)
            if (!board.update()) state.SkipWithError("the update failed");
    });
}

// The emulator's resident memory, from a fresh start, over a million requests and over
// one update.
void report_emulator_memory() {
    place_this_thread(Placement::pinned);
    constexpr int requests = 1'000'000;
    {
        const EmulatorProcess emulator;
        StandInBoard board(emulator);
        board.request(Request::get_clock);
        const long before = resident_kib(emulator.pid());
        for (int i = 0; i < requests; ++i) board.request(Request::get_clock);
        std::printf("emulator memory over %d requests: %ld KiB resident before, %ld KiB after\n", requests, before,
                    resident_kib(emulator.pid()));
    }
    {
        const EmulatorProcess emulator;
        StandInBoard board(emulator);
        const long before = resident_kib(emulator.pid());
        if (!board.update()) std::printf("the update failed\n");
        std::printf("emulator memory over one %zu MiB update: %ld KiB resident before, peak %ld KiB (%+ld KiB)\n",
                    update_image_bytes >> 20, before, peak_resident_kib(emulator.pid()),
                    peak_resident_kib(emulator.pid()) - before);
    }
}

}  // namespace

int main(int argc, char** argv) {
    note_starting_cpus();
    const PrivateRuntime runtime;

    struct Case {
        const char* subject;
        Request request;
    };
    const Case cases[] = {
        {"get_clock", Request::get_clock},
        {"get_driver_version", Request::get_driver_version},
    };
    std::vector<RatioReporter::Pair> pairs;
    for (const Placement placement : placements) {
        for (const Case& c : cases) {
            const korvel::RequestShape shape = korvel::shape_of(c.request);
            const std::string bare =
                register_bare(c.subject, korvel::wire::request_header_size + shape.data,
                              korvel::wire::reply_header_size + korvel::status_word_size + shape.payload, 1, placement);
            const std::string measured = benchmark_name(c.subject, "stand-in+emulator", placement);
            register_request(measured, c.request, placement);
            pairs.push_back({measured, bare});
        }
        const std::string bare =
            register_bare("update_16MiB", chunk_request_bytes, chunk_reply_bytes, update_requests, placement);
        const std::string measured = benchmark_name("update_16MiB", "stand-in+emulator", placement);
        register_update(measured, placement);
        pairs.push_back({measured, bare});
    }

    benchmark::Initialize(&argc, argv);
    std::printf("pinned: %s; unpinned: %s\n", describe(Placement::pinned).c_str(),
                describe(Placement::unpinned).c_str());
    RatioReporter reporter(pairs);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    report_emulator_memory();
    return 0;
}
