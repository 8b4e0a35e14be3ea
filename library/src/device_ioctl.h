// The driver request transport: every request to a board goes through device_ioctl.
#pragma once

#include <cstddef>
#include <span>

#include "device.h"
#include "driver_requests.h"

namespace korvel {

// Sends `request` with `data` (empty for a request without data) and fills `payload`
// with the answer after the status word; both sizes are the request's own. A failed
// call raises in the system category, a non-zero status word as that value in the
// Korvel category; either way `payload` is left as it was.
void device_ioctl(const kr_device& device, Request request, std::span<const std::byte> data,
                  std::span<std::byte> payload);

}  // namespace korvel
