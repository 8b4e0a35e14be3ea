// Exported: the steps of a firmware update, each one driver request. The order and
// pacing of an update are the caller's; the chunk goes to the driver without a copy.
#include <korvel.h>

#include <array>
#include <cstdint>

#include "byte_views.h"
#include "export_request.h"

using namespace korvel;

kr_rc_t kr_device_update_reset(kr_device* device) {
    return export_request(__func__, device, Request::update_reset, {}, {});
}

kr_rc_t kr_device_update_start_async(kr_device* device) {
    return export_request(__func__, device, Request::update_start_async, {}, {});
}

kr_rc_t kr_device_update_get_status(kr_device* device, kr_update_status_t* status, kr_rc_t* error) {
    return export_frame(__func__, [&] {
        std::array<std::int32_t, 2> reply{};  // the status, then the update's error
        device_ioctl(*device, Request::update_get_status, {}, place_of(reply));
        if (status != nullptr) {
            *status = reply[0];
        }
        if (error != nullptr) {
            *error = reply[1];
        }
    });
}

kr_rc_t kr_device_update_write(kr_device* device, const kr_update_chunk_t* chunk) {
    return export_request(__func__, device, Request::update_write, bytes_of(*chunk), {});
}

kr_rc_t kr_device_update_complete(kr_device* device) {
    return export_request(__func__, device, Request::update_complete, {}, {});
}
