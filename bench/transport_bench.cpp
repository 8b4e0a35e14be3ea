// One request round trip through the Linux stand-in and the emulator, against a bare
// SEQPACKET ping-pong of the same message sizes: the ratio is what the stand-in, the
// emulator's server and its board model add to the kernel's round trip.
#include "bare_ping_pong.h"
#include "private_runtime.h"
#include "ratio_reporter.h"

#include "driver_requests.h"
#include "platform.h"
#include "platform/wire.h"

#include <emulator.h>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace platform = korvel::platform;
using korvel::Request;

int main(int argc, char** argv) {
    const PrivateRuntime runtime;
    korvel::emulator::Emulator emulator;
    const auto board = emulator.add_board();
    const platform::Handle handle = platform::create_file_w(
        board->socket_path().wstring().c_str(), platform::generic_read | platform::generic_write,
        platform::file_share_read | platform::file_share_write, platform::open_existing,
        platform::file_attribute_normal);
    if (handle == platform::invalid_handle_value()) return 1;

    // A write outside an update is refused with a status word: the board keeps nothing.
    struct Case {
        const char* name;
        Request request;
    };
    const Case cases[] = {
        {"get_clock", Request::get_clock},
        {"get_driver_version", Request::get_driver_version},
        {"update_write", Request::update_write},
    };
    std::vector<RatioReporter::Pair> pairs;
    for (const Case& c : cases) {
        const korvel::RequestShape shape = korvel::shape_of(c.request);
        const std::uint32_t code = korvel::ioctl_code(c.request);
        const std::size_t request_bytes = korvel::wire::request_header_size + shape.data;
        const std::size_t reply_bytes = korvel::wire::reply_header_size + korvel::status_word_size + shape.payload;
        const std::string bare = std::string(c.name) + "/bare";
        const std::string measured = std::string(c.name) + "/stand-in+emulator";
        benchmark::RegisterBenchmark(bare.c_str(), [=](benchmark::State& state) {
            BarePingPong ping_pong(request_bytes, reply_bytes);
            for (auto _ : state) benchmark::DoNotOptimize(ping_pong.round_trip());
        });
        benchmark::RegisterBenchmark(measured.c_str(), [=](benchmark::State& state) {
            const std::vector<std::uint8_t> in(shape.data);
            std::vector<std::uint8_t> out(korvel::status_word_size + shape.payload);
            std::uint32_t returned = 0;
            for (auto _ : state) {
                if (!platform::device_io_control(handle, code, in.empty() ? nullptr : in.data(),
                                                 static_cast<std::uint32_t>(in.size()), out.data(),
                                                 static_cast<std::uint32_t>(out.size()), &returned))
                    state.SkipWithError("the request failed");
            }
        });
        pairs.push_back({measured, bare});
    }

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(pairs);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    platform::close_handle(handle);
    return 0;
}
