/*
 * Wraps every library call the program makes. check turns a call's return code into a Result and
 * failure_of passes a failed one on, so each function returns early and reads no out value after a
 * failure. Text fields are cut at their first NUL and must be well-formed UTF-8. Two-valued
 * settings are copied out as raw 32-bit values and must be 0 or 1 before they become enumerations.
 * DeviceHandle gets its pointer only from device_open and closes it in its destructor; a move
 * empties the source, so each board is closed once.
 */
#include "kr.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace kr {
namespace {

// Both bounds are inclusive, so in(b, 0x80, 0xBF) holds for every continuation byte.
bool in(unsigned char byte, unsigned char low, unsigned char high) {
    return byte >= low && byte <= high;
}

// Well-formed UTF-8 as Unicode defines it: no overlong forms, no surrogates, nothing
// above U+10FFFF.
bool is_utf8(std::string_view bytes) {
    // Each pass reads one lead byte, which fixes the sequence length and the range allowed for its
    // second byte, then checks the rest and skips the whole sequence.
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    while (i < n) {
        const unsigned char lead = at(i);
        std::size_t length;
        // The default second-byte range is any continuation byte; only the leads E0, ED, F0 and F4
        // narrow it.
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (in(lead, 0xC2, 0xDF)) {
            // The range starts at C2 because C0 and C1 could only begin overlong forms of ASCII.
            length = 2;
        } else if (in(lead, 0xE0, 0xEF)) {
            length = 3;
            // E0 needs at least A0 next, since E0 80 80 would be an overlong form of U+0000 while
            // E0 A0 80 is U+0800; ED stops at 9F, since ED A0 80 and above are the surrogates
            // U+D800 to U+DFFF.
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (in(lead, 0xF0, 0xF4)) {
            length = 4;
            // F0 needs at least 90 next to avoid overlong forms, and F4 stops at 8F, because F4 90
            // 80 80 would be U+110000.
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            // Continuation bytes 80 to BF, C0, C1 and F5 to FF can never start a sequence.
            return false;
        }
        // Because i < n, n - i cannot wrap, and the length test comes first so a sequence cut off
        // at the end fails before a byte past n is read.
        if (n - i < length || !in(at(i + 1), low, high)) {
            return false;
        }
        for (std::size_t k = 2; k < length; ++k) {
            if (!in(at(i + k), 0x80, 0xBF)) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

// The text of a version record that a call returning `rc` has filled.
Result<std::string> version_text(kr_rc_t rc, const kr_version_t& version) {
    // The field is read only after the call succeeded.
    if (auto called = check(rc); !called) {
        return failure_of(called);
    }
    return text_from_field(version.text);
}

// A two-valued setting as read from the board: 0 or 1, anything else fails with
// InvalidSettingValue naming `field`.
Result<> check_two_valued(std::string_view field, std::uint32_t value) {
    // The value is unsigned, so every value but 0 and 1 fails here.
    if (value > 1) {
        return std::unexpected(Error(InvalidSettingValue{field, value}));
    }
    return {};
}

// Reads a two-valued setting through `getter` under the calling convention.
template <class Setting>
Result<Setting> read_setting(const DeviceHandle& device, kr_rc_t (*getter)(kr_device*, Setting*),
                             std::string_view field) {
    // The value is zeroed before the call.
    Setting value{};
    if (auto rc = check(getter(device.get(), &value)); !rc) {
        return failure_of(rc);
    }
    // The board may send any 32-bit value, which the enumeration cannot hold: check its
    // bytes before reading it as the enumeration.
    static_assert(sizeof(Setting) == sizeof(std::uint32_t));
    // The raw bytes are copied into an integer, so the range check never reads an out-of-range
    // enumeration; a board sending 2 for trigger polarity fails with InvalidSettingValue naming
    // "trigger_polarity" and 2.
    std::uint32_t raw;
    std::memcpy(&raw, &value, sizeof raw);
    if (auto valid = check_two_valued(field, raw); !valid) {
        return failure_of(valid);
    }
    return static_cast<Setting>(raw);
}

}  // namespace

// The source is left null, so only one of the two destructors closes the board.
DeviceHandle::DeviceHandle(DeviceHandle&& other) noexcept : device_(std::exchange(other.device_, nullptr)) {}

DeviceHandle::~DeviceHandle() {
    // A failed close leaves the library's device object behind; there is nobody left
    // to tell, and the caller carries on with its own result.
    if (device_ != nullptr) {
        kr_device_close(device_);
    }
}

Result<DeviceHandle> device_open(std::uint64_t index) {
    kr_device* device = nullptr;
    // On failure no handle is made, so nothing is closed.
    if (auto rc = check(kr_device_open(static_cast<std::size_t>(index), &device)); !rc) {
        return failure_of(rc);
    }
    // The only place a DeviceHandle is made with a board, through the private constructor this
    // function is a friend of.
    return DeviceHandle(device);
}

Result<std::uint64_t> get_device_count() {
    std::size_t count = 0;
    if (auto rc = check(kr_get_device_count(&count)); !rc) {
        return failure_of(rc);
    }
    // The library's size_t count is widened to 64 bits.
    return count;
}

Result<std::string> get_library_version() {
    kr_version_t version{};
    return version_text(kr_get_library_version(&version), version);
}

Result<std::string> device_get_driver_version(const DeviceHandle& device) {
    kr_version_t version{};
    return version_text(kr_device_get_driver_version(device.get(), &version), version);
}

Result<std::string> device_get_firmware_version(const DeviceHandle& device) {
    kr_version_t version{};
    return version_text(kr_device_get_firmware_version(device.get(), &version), version);
}

Result<std::string> device_get_serial(const DeviceHandle& device) {
    // A zeroed 32-byte buffer whose size goes with the call; if the library fills all 32 bytes
    // without a NUL, text_from_field takes all of them.
    char serial[32] = {};
    if (auto rc = check(kr_device_get_serial(device.get(), serial, sizeof serial)); !rc) {
        return failure_of(rc);
    }
    return text_from_field(serial);
}

Result<kr_id_led_state_t> device_get_id_led_state(const DeviceHandle& device) {
    return read_setting(device, kr_device_get_id_led_state, "id_led_state");
}

Result<kr_trigger_polarity_t> device_get_trigger_polarity(const DeviceHandle& device) {
    return read_setting(device, kr_device_get_trigger_polarity, "trigger_polarity");
}

Result<kr_trigger_status_t> device_get_trigger_status(const DeviceHandle& device) {
    return read_setting(device, kr_device_get_trigger_status, "trigger_status");
}

Result<kr_clock_t> device_get_clock(const DeviceHandle& device) {
    // The fields are given known values before the call.
    kr_clock_t clock;
    clock.source = KR_CLOCK_SOURCE_INTERNAL;
    clock.frequency = 0;
    if (auto rc = check(kr_device_get_clock(device.get(), &clock)); !rc) {
        return failure_of(rc);
    }
    std::uint32_t source;  // as in read_setting: any 32-bit value may arrive
    std::memcpy(&source, &clock.source, sizeof source);
    if (auto valid = check_two_valued("clock source", source); !valid) {
        return failure_of(valid);
    }
    return clock;
}

Result<> device_set_id_led_state(const DeviceHandle& device, kr_id_led_state_t state) {
    return check(kr_device_set_id_led_state(device.get(), state));
}

Result<> device_set_trigger_polarity(const DeviceHandle& device, kr_trigger_polarity_t polarity) {
    return check(kr_device_set_trigger_polarity(device.get(), polarity));
}

Result<> device_set_trigger_status(const DeviceHandle& device, kr_trigger_status_t status) {
    return check(kr_device_set_trigger_status(device.get(), status));
}

Result<> device_set_clock(const DeviceHandle& device, const kr_clock_t& clock) {
    kr_clock_t sent{};  // its alignment bytes carry nothing but zeros
    sent.source = clock.source;
    sent.frequency = clock.frequency;
    return check(kr_device_set_clock(device.get(), &sent));
}

Result<> device_update_reset(const DeviceHandle& device) {
    return check(kr_device_update_reset(device.get()));
}

Result<> device_update_start_async(const DeviceHandle& device) {
    return check(kr_device_update_start_async(device.get()));
}

Result<UpdateStatus> device_update_get_status(const DeviceHandle& device) {
    // Both fields start at 0 before the call fills them.
    UpdateStatus polled{0, 0};
    if (auto rc = check(kr_device_update_get_status(device.get(), &polled.status, &polled.error)); !rc) {
        return failure_of(rc);
    }
    return polled;
}

Result<> device_update_write(const DeviceHandle& device, const kr_update_chunk_t& chunk) {
    return check(kr_device_update_write(device.get(), &chunk));
}

Result<> device_update_complete(const DeviceHandle& device) {
    return check(kr_device_update_complete(device.get()));
}

Result<std::string> text_from_field(std::span<const char> field) {
    // Without a NUL the whole field is taken; a field holding "AB", NUL, "CD" gives "AB".
    const auto end = std::find(field.begin(), field.end(), '\0');
    std::string_view bytes(field.data(), static_cast<std::size_t>(end - field.begin()));
    if (!is_utf8(bytes)) {
        return std::unexpected(Error(Utf8Error{}));
    }
    return std::string(bytes);
}

std::string_view display_text(kr_id_led_state_t state) {
    // Every value other than the ON value shows as "off".
    return state == KR_ID_LED_STATE_ON ? "on" : "off";
}

std::string_view display_text(kr_trigger_polarity_t polarity) {
    return polarity == KR_TRIGGER_POLARITY_FALLING ? "falling" : "rising";
}

std::string_view display_text(kr_trigger_status_t status) {
    return status == KR_TRIGGER_STATUS_ENABLED ? "enabled" : "disabled";
}

}  // namespace kr
