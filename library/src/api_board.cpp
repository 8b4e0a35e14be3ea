// Exported: the board's identity, its settings and the clock chip's registers, each one
// driver request whose answer lands in the caller's object as it came. Values passed
// in go out as the caller gave them, also one that names no enumerator.
#include <korvel.h>

#include <algorithm>
#include <array>

#include "bounded_copy.h"
#include "byte_views.h"
#include "export_request.h"
#include "failures.h"

using namespace korvel;

namespace {

// Shared by the two version exports. A get-version request sends no data, and the driver's 44-byte
// answer goes straight into the caller's record. A null record is refused before any request goes
// out.
kr_rc_t read_version(const char* export_name, kr_device* device, Request request, kr_version_t* version) {
    return export_frame(export_name, [&] {
        require_output(version, "version is null");
        device_ioctl(*device, request, {}, place_of(*version));
    });
}

}  // namespace

kr_rc_t kr_device_get_driver_version(kr_device* device, kr_version_t* version) {
    return read_version(__func__, device, Request::get_driver_version, version);
}

kr_rc_t kr_device_get_firmware_version(kr_device* device, kr_version_t* version) {
    return read_version(__func__, device, Request::get_firmware_version, version);
}

// The serial comes back in a zeroed 32-byte buffer and reaches the caller only through
// bounded_copy, which stops at the first NUL and pads the rest. With size 8 and a reply of AB12,
// the caller gets AB12 and four NULs. Size 0 writes nothing, and a size above 32 still writes only
// 32 bytes.
kr_rc_t kr_device_get_serial(kr_device* device, char* serial, size_t size) {
    return export_frame(__func__, [&] {
        std::array<char, 32> reply{};
        device_ioctl(*device, Request::get_serial, {}, place_of(reply));
        bounded_copy(reply, serial, std::min(size, reply.size()));
    });
}

kr_rc_t kr_device_get_id_led_state(kr_device* device, kr_id_led_state_t* state) {
    return export_request(__func__, device, Request::get_id_led_state, {}, place_of(*state));
}

// Each setter sends its enum's 4 bytes as the request data and gets no answer beyond the status
// word. The matching getters take 4 bytes back into the caller's variable.
kr_rc_t kr_device_set_id_led_state(kr_device* device, kr_id_led_state_t state) {
    return export_request(__func__, device, Request::set_id_led_state, bytes_of(state), {});
}

kr_rc_t kr_device_get_trigger_polarity(kr_device* device, kr_trigger_polarity_t* polarity) {
    return export_request(__func__, device, Request::get_trigger_polarity, {}, place_of(*polarity));
}

kr_rc_t kr_device_set_trigger_polarity(kr_device* device, kr_trigger_polarity_t polarity) {
    return export_request(__func__, device, Request::set_trigger_polarity, bytes_of(polarity), {});
}

kr_rc_t kr_device_get_trigger_status(kr_device* device, kr_trigger_status_t* status) {
    return export_request(__func__, device, Request::get_trigger_status, {}, place_of(*status));
}

kr_rc_t kr_device_set_trigger_status(kr_device* device, kr_trigger_status_t status) {
    return export_request(__func__, device, Request::set_trigger_status, bytes_of(status), {});
}

kr_rc_t kr_device_get_clock(kr_device* device, kr_clock_t* clock) {
    return export_request(__func__, device, Request::get_clock, {}, place_of(*clock));
}

// The 4-byte address goes out as request data, and the single byte that comes back lands in the
// caller's value.
kr_rc_t kr_device_ad9516_reg_read(kr_device* device, uint32_t address, uint8_t* value) {
    return export_request(__func__, device, Request::ad9516_reg_read, bytes_of(address), place_of(*value));
}

// The driver's side fixes how the 8 bytes divide into address and value.
kr_rc_t kr_device_ad9516_reg_write(kr_device* device, uint64_t request) {
    return export_request(__func__, device, Request::ad9516_reg_write, bytes_of(request), {});
}
