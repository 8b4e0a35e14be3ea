// The floor of any request round trip: one SOCK_SEQPACKET message to another process and
// one back, answered by a process that does nothing else.
#pragma once

#include "child_process.h"
#include "cpu_placement.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class BarePingPong {
public:
    BarePingPong(std::size_t request_bytes, std::size_t reply_bytes);

    // Returns the bytes received.
    std::size_t round_trip();

private:
    std::vector<std::uint8_t> request_;
    std::vector<std::uint8_t> reply_;
    ChildProcess answering_;
};

// Registers "<subject>/bare/<placement>", `round_trips` bare round trips of these sizes
// an iteration, and returns its name.
std::string register_bare(const std::string& subject, std::size_t request_bytes, std::size_t reply_bytes,
                          std::size_t round_trips, Placement placement);
