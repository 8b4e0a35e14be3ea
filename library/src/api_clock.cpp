// Exported: setting the clock, with the internal clock held to what the PLL can make.
#include <korvel.h>

#include <cstdint>
#include <cstring>

#include "byte_views.h"
#include "clock_frequencies.h"
#include "device.h"
#include "device_ioctl.h"
#include "export_frame.h"

using namespace korvel;

kr_rc_t kr_device_set_clock(kr_device* device, const kr_clock_t* clock) {
    return export_frame(__func__, [&] {
        // The source is read as its 32 bits: any value but internal counts as not internal.
        std::int32_t source = 0;
        std::memcpy(&source, &clock->source, sizeof source);
        if (source == KR_CLOCK_SOURCE_INTERNAL) {
            check_internal_clock_frequency(clock->frequency);
        }
        // All 16 bytes, the alignment gap as the caller left it.
        device_ioctl(*device, Request::set_clock, bytes_of(*clock), {});
    });
}
