// The floor of any request round trip: one SOCK_SEQPACKET message there and one back,
// answered by a thread that does nothing else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

class BarePingPong {
public:
    BarePingPong(std::size_t request_bytes, std::size_t reply_bytes);
    ~BarePingPong();
    BarePingPong(const BarePingPong&) = delete;
    BarePingPong& operator=(const BarePingPong&) = delete;

    // Returns the bytes received.
    std::size_t round_trip();

private:
    int client_ = -1;
    int server_ = -1;
    std::vector<std::uint8_t> request_;
    std::vector<std::uint8_t> reply_;
    std::thread answering_;
};
