// A KorvelAppData as a successful read of an emulated board would give it, made without
// the library.
#pragma once

#include "app_data.h"

inline KorvelAppData sample_data() {
    DeviceState state;
    state.driver_version = "1.4.0";
    state.firmware_version = "2.1.0";
    state.serial_number = "KRV-000001";
    state.clock = {KR_CLOCK_SOURCE_INTERNAL, 100'000'000};
    return KorvelAppData{
        .update_state = Idle{},
        .library_version = "1.0.2",
        .current_state = state,
        .pending_state = state,
        .error = make_error_slot(),
        .device_count = 1,
    };
}
