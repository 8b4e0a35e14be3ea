// The program's one way into the Korvel library. Every call follows one convention: its
// out value is zeroed before the call, a non-zero result becomes an error value with a
// KrError and the out value is then not read, and no call is repeated.
#pragma once

#include "error.h"

#include <korvel.h>

#include <cstdint>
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

// The two-valued settings as read from the board: 0 or 1, anything else fails with
// InvalidSettingValue naming the field ("clock source" for the clock).
Result<kr_id_led_state_t> device_get_id_led_state(const DeviceHandle& device);
Result<kr_trigger_polarity_t> device_get_trigger_polarity(const DeviceHandle& device);
Result<kr_trigger_status_t> device_get_trigger_status(const DeviceHandle& device);
Result<kr_clock_t> device_get_clock(const DeviceHandle& device);

Result<> device_set_id_led_state(const DeviceHandle& device, kr_id_led_state_t state);
Result<> device_set_trigger_polarity(const DeviceHandle& device, kr_trigger_polarity_t polarity);
Result<> device_set_trigger_status(const DeviceHandle& device, kr_trigger_status_t status);
// Sends the source and frequency of `clock`; the record's alignment bytes go as zeros.
Result<> device_set_clock(const DeviceHandle& device, const kr_clock_t& clock);

// The board's firmware-update status, with the error value it gives when it failed.
struct UpdateStatus {
    kr_update_status_t status;
    kr_rc_t error;
};

Result<> device_update_reset(const DeviceHandle& device);
Result<> device_update_start_async(const DeviceHandle& device);
Result<UpdateStatus> device_update_get_status(const DeviceHandle& device);
Result<> device_update_write(const DeviceHandle& device, const kr_update_chunk_t& chunk);
Result<> device_update_complete(const DeviceHandle& device);

// The text of a fixed-width field: its bytes up to the first NUL or the field's end,
// which must be UTF-8 (otherwise Utf8Error).
Result<std::string> text_from_field(std::span<const char> field);

// Display texts of the settings: "off"/"on", "rising"/"falling", "disabled"/"enabled".
std::string_view display_text(kr_id_led_state_t state);
std::string_view display_text(kr_trigger_polarity_t polarity);
std::string_view display_text(kr_trigger_status_t status);

}  // namespace kr
