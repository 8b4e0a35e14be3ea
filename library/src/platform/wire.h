// The messages between the Linux stand-in and an emulated board's driver: one request
// message and one reply message per I/O-control call on a SOCK_SEQPACKET connection.
// Every number is a little-endian 32-bit unsigned integer.
//
//   request: [code][offered output length][input bytes ...]
//   reply:   [0][output bytes ...]   the driver completed the request
//            [errno]                 the call fails with this errno value
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvel::wire {

inline constexpr std::size_t request_header_size = 8;
inline constexpr std::size_t reply_header_size = 4;

// The reply result of a completed request.
inline constexpr std::uint32_t completed = 0;

inline void put_u32(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
    at[2] = static_cast<std::uint8_t>(value >> 16);
    at[3] = static_cast<std::uint8_t>(value >> 24);
}

inline std::uint32_t get_u32(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

struct RequestHeader {
    std::uint32_t code;
    std::uint32_t output_length;
};

inline void put_request_header(std::uint8_t* at, const RequestHeader& header) {
    put_u32(at, header.code);
    put_u32(at + 4, header.output_length);
}

inline RequestHeader get_request_header(const std::uint8_t* at) {
    return {get_u32(at), get_u32(at + 4)};
}

}  // namespace korvel::wire
