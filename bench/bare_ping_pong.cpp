/*
 * Times the kernel's round trip on its own: a forked child sends one fixed-size reply for each
 * request message it reads. register_bare wraps `round_trips` of these exchanges into each
 * benchmark iteration, under the chosen CPU placement.
 */
#include "bare_ping_pong.h"

#include <benchmark/benchmark.h>

#include <sys/socket.h>

BarePingPong::BarePingPong(std::size_t request_bytes, std::size_t reply_bytes)
    : request_(request_bytes), reply_(reply_bytes + 1),
      answering_([request_bytes, reply_bytes](int connection) {
          // The child's buffer is one byte longer than a request, and the parent's reply buffer
          // one byte longer than a reply. A message longer than expected therefore returns a count
          // above the expected size instead of being cut to exactly that size.
          std::vector<std::uint8_t> request(request_bytes + 1);
          const std::vector<std::uint8_t> reply(reply_bytes);
          // recv returns 0 once the parent closes its end, which ends this loop and so the child.
          while (::recv(connection, request.data(), request.size(), 0) > 0)
              ::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
      }) {}

std::size_t BarePingPong::round_trip() {
    ::send(answering_.connection(), request_.data(), request_.size(), MSG_NOSIGNAL);
    return static_cast<std::size_t>(::recv(answering_.connection(), reply_.data(), reply_.size(), 0));
}

std::string register_bare(const std::string& subject, std::size_t request_bytes, std::size_t reply_bytes,
                          std::size_t round_trips, Placement placement) {
    const std::string name = benchmark_name(subject, "bare", placement);
    benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
        // The thread is placed before BarePingPong forks, so the answering child inherits the same
        // affinity.
        place_this_thread(placement);
        BarePingPong ping_pong(request_bytes, reply_bytes);
        for (auto _ : state)
            for (std::size_t trip = 0; trip < round_trips; ++trip) benchmark::DoNotOptimize(ping_pong.round_trip());
    });
    return name;
}
