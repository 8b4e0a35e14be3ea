// An export whose whole work is one driver request, in the export frame.
#pragma once

#include <cstddef>
#include <span>

#include "device.h"
#include "device_ioctl.h"
#include "export_frame.h"

namespace korvel {

inline kr_rc_t export_request(const char* export_name, kr_device* device, Request request,
                              std::span<const std::byte> data, std::span<std::byte> payload) {
    return export_frame(export_name, [&] { device_ioctl(*device, request, data, payload); });
}

}  // namespace korvel
