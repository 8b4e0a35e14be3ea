#include "device_ioctl.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>

#include "failures.h"

namespace korvel {

namespace {

constexpr std::uint32_t largest_payload =
    std::ranges::max(request_shapes, {}, &RequestShape::payload).payload;

}  // namespace

void device_ioctl(const kr_device& device, Request request, std::span<const std::byte> data,
                  std::span<std::byte> payload) {
    assert(data.size() == shape_of(request).data && payload.size() == shape_of(request).payload);

    // Whatever the driver leaves unwritten reads as zero: a short answer, even an
    // empty one, is taken as it is, and the returned byte count is not looked at.
    std::array<std::byte, status_word_size + largest_payload> answer{};
    std::uint32_t returned = 0;
    if (!platform::device_io_control(device.handle, ioctl_code(request), data.empty() ? nullptr : data.data(),
                                     static_cast<std::uint32_t>(data.size()), answer.data(),
                                     static_cast<std::uint32_t>(status_word_size + payload.size()), &returned)) {
        fail_with_last_error("DeviceIoControl failed");
    }

    std::int32_t status = 0;
    std::memcpy(&status, answer.data(), sizeof status);
    if (status != 0) {
        fail(status, "IOCTL failed");
    }
    std::copy_n(answer.begin() + status_word_size, payload.size(), payload.begin());
}

}  // namespace korvel
