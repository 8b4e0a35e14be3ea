// The program's one way into the Korvel library. Every call follows one convention: its
// out value is zeroed before the call, a non-zero result becomes an error value with a
// KrError and the out value is then not read, and no call is repeated.
#pragma once

#include "error.h"

#include <korvel.h>

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace kr {

// Owns one open board and closes it exactly once, when it goes out of scope. Lives only
// inside the function that opened the board, on that function's thread.
class DeviceHandle {
public:
    DeviceHandle(DeviceHandle&& other) noexcept;
    DeviceHandle& operator=(DeviceHandle&&) = delete;
    DeviceHandle(const DeviceHandle&) = delete;
    DeviceHandle& operator=(const DeviceHandle&) = delete;
    ~DeviceHandle();

    kr_device* get() const noexcept { return device_; }

private:
    friend Result<DeviceHandle> device_open(std::uint64_t index);
    explicit DeviceHandle(kr_device* device) noexcept : device_(device) {}

    kr_device* device_;
};

// kr_device_open: a failure leaves nothing to close.
Result<DeviceHandle> device_open(std::uint64_t index);

Result<std::uint64_t> get_device_count();
Result<std::string> get_library_version();
Result<std::string> device_get_driver_version(const DeviceHandle& device);
Result<std::string> device_get_firmware_version(const DeviceHandle& device);
Result<std::string> device_get_serial(const DeviceHandle& device);
Result<kr_trigger_status_t> device_get_trigger_status(const DeviceHandle& device);
Result<kr_clock_t> device_get_clock(const DeviceHandle& device);
Result<> device_update_write(const DeviceHandle& device, const kr_update_chunk_t& chunk);
Result<> device_update_complete(const DeviceHandle& device);

// The text of a fixed-width field: its bytes up to the first NUL or the field's end,
// which must be UTF-8 (otherwise Utf8Error).
Result<std::string> text_from_field(std::span<const char> field);

// A two-valued setting as read from the board: 0 or 1, anything else fails with
// InvalidSettingValue naming `field`.
Result<> check_two_valued(std::string_view field, std::uint32_t value);

// Reads a two-valued setting through `getter` under the calling convention.
template <class Setting>
Result<Setting> read_setting(const DeviceHandle& device, kr_rc_t (*getter)(kr_device*, Setting*),
                             std::string_view field) {
    Setting value{};
    if (auto rc = check(getter(device.get(), &value)); !rc) {
        return std::unexpected(std::move(rc.error()));
    }
    // The board may send any 32-bit value, which the enumeration cannot hold: check its
    // bytes before reading it as the enumeration.
    static_assert(sizeof(Setting) == sizeof(std::uint32_t));
    std::uint32_t raw;
    std::memcpy(&raw, &value, sizeof raw);
    if (auto valid = check_two_valued(field, raw); !valid) {
        return std::unexpected(std::move(valid.error()));
    }
    return static_cast<Setting>(raw);
}

// Display texts of the settings: "off"/"on", "rising"/"falling", "disabled"/"enabled".
std::string_view display_text(kr_id_led_state_t state);
std::string_view display_text(kr_trigger_polarity_t polarity);
std::string_view display_text(kr_trigger_status_t status);

}  // namespace kr
