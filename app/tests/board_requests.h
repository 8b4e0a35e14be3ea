// Numbers of the driver requests as the emulator records and faults them.
#pragma once

#include <cstdint>

namespace request {
// These are the numbers the emulator logs in BoardState::requests and keys in Faults::status_word.
// The tests compare the logs against these constants, so each one must match the emulator's
// numbering.
inline constexpr std::uint32_t get_driver_version = 0;
inline constexpr std::uint32_t get_firmware_version = 1;
inline constexpr std::uint32_t update_start_async = 2;
inline constexpr std::uint32_t update_get_status = 3;
inline constexpr std::uint32_t update_write = 4;
inline constexpr std::uint32_t update_complete = 5;
inline constexpr std::uint32_t update_reset = 6;
inline constexpr std::uint32_t get_id_led_state = 7;
inline constexpr std::uint32_t set_id_led_state = 8;
inline constexpr std::uint32_t get_trigger_polarity = 9;
inline constexpr std::uint32_t set_trigger_polarity = 10;
inline constexpr std::uint32_t get_trigger_status = 11;
inline constexpr std::uint32_t set_trigger_status = 12;
inline constexpr std::uint32_t get_clock = 13;
inline constexpr std::uint32_t set_clock = 14;
// get_serial is 17, so the numbering does not run straight on from set_clock.
inline constexpr std::uint32_t get_serial = 17;
}  // namespace request
