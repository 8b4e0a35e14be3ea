// The board driver's protocol: its interface class and the 18 buffered I/O-control
// requests with their sizes. Every reply is a 32-bit status word, then the payload.
#pragma once

#include <array>
#include <cstdint>

#include "platform/platform.h"

namespace korvel {

// {2CFB54E9-A1BB-4A3C-9252-CA9B7E95B2E5}
inline constexpr platform::Guid guid_devinterface_korvel{
    0x2CFB54E9u, 0xA1BBu, 0x4A3Cu, {0x92, 0x52, 0xCA, 0x9B, 0x7E, 0x95, 0xB2, 0xE5}};

enum class Request : std::uint32_t {
    get_driver_version = 0,
    get_firmware_version = 1,
    update_start_async = 2,
    update_get_status = 3,
    update_write = 4,
    update_complete = 5,
    update_reset = 6,
    get_id_led_state = 7,
    set_id_led_state = 8,
    get_trigger_polarity = 9,
    set_trigger_polarity = 10,
    get_trigger_status = 11,
    set_trigger_status = 12,
    get_clock = 13,
    set_clock = 14,
    ad9516_reg_write = 15,
    ad9516_reg_read = 16,
    get_serial = 17,
};

inline constexpr std::uint32_t request_count = 18;
inline constexpr std::uint32_t status_word_size = 4;

struct RequestShape {
    std::uint32_t data;     // request-data bytes sent
    std::uint32_t payload;  // answer bytes after the status word
};

inline constexpr std::array<RequestShape, request_count> request_shapes{{
    {0, 44}, {0, 44}, {0, 0}, {0, 8}, {1032, 0}, {0, 0}, {0, 0}, {0, 4}, {4, 0},
    {0, 4},  {4, 0},  {0, 4}, {4, 0}, {0, 16},   {16, 0}, {8, 0}, {4, 1}, {0, 32},
}};

constexpr RequestShape shape_of(Request r) { return request_shapes[static_cast<std::uint32_t>(r)]; }

// CTL_CODE(FILE_DEVICE_UNKNOWN, 0x800 + n, METHOD_BUFFERED, FILE_ANY_ACCESS)
constexpr std::uint32_t ioctl_code(Request r) {
    return 0x220000u | ((0x800u + static_cast<std::uint32_t>(r)) << 2);
}

static_assert(ioctl_code(Request::get_driver_version) == 0x222000u);
static_assert(ioctl_code(Request::get_serial) == 0x222044u);

}  // namespace korvel
