/*
 * Moves a board's state between the library's kr wrappers and KorvelAppData. read_board reads each
 * field in turn and stops at the first failure. read_device_state turns that failure into fallback
 * data. apply_settings opens the board by the index the state carries and writes the four settings
 * in order.
 */
#include "board_access.h"

#include "kr.h"

namespace {

// One whole board read, every field in turn; the handle is closed on return, before a failure is
// turned into the fallback data.
kr::Result<KorvelAppData> read_board(std::uint64_t index) {
    auto device = kr::device_open(index);
    if (!device) {
        return kr::failure_of(device);
    }
    // Fields start at their defaults, but a failed read returns before the state is used, so no
    // partly read state escapes.
    DeviceState state;
    state.device_index = index;

    auto driver_version = kr::device_get_driver_version(*device);
    if (!driver_version) return kr::failure_of(driver_version);
    state.driver_version = std::move(*driver_version);

    auto firmware_version = kr::device_get_firmware_version(*device);
    if (!firmware_version) return kr::failure_of(firmware_version);
    state.firmware_version = std::move(*firmware_version);

    auto serial = kr::device_get_serial(*device);
    if (!serial) return kr::failure_of(serial);
    state.serial_number = std::move(*serial);

    auto id_led_state = kr::device_get_id_led_state(*device);
    if (!id_led_state) return kr::failure_of(id_led_state);
    state.id_led_state = *id_led_state;

    auto trigger_polarity = kr::device_get_trigger_polarity(*device);
    if (!trigger_polarity) return kr::failure_of(trigger_polarity);
    state.trigger_polarity = *trigger_polarity;

    auto trigger_status = kr::device_get_trigger_status(*device);
    if (!trigger_status) return kr::failure_of(trigger_status);
    state.trigger_status = *trigger_status;

    auto clock = kr::device_get_clock(*device);
    if (!clock) return kr::failure_of(clock);
    state.clock = *clock;

    // The count and library version are read last, while the board is still open; their failure
    // also discards every board field already read.
    auto count = kr::get_device_count();
    if (!count) return kr::failure_of(count);

    auto library_version = kr::get_library_version();
    if (!library_version) return kr::failure_of(library_version);

    // current_state and pending_state start out equal, so Apply is disabled after a read, and the
    // fresh empty error slot clears any shown error.
    return KorvelAppData{
        .update_state = Idle{},
        .library_version = std::move(*library_version),
        .current_state = state,
        .pending_state = state,
        .error = make_error_slot(),
        .device_count = *count,
    };
}

}  // namespace

KorvelAppData read_device_state(std::uint64_t index) {
    auto data = read_board(index);
    if (data) {
        return std::move(*data);
    }
    // The fallback keeps the requested index, so pending_state still names that board and a reload
    // retries it.
    DeviceState fallback;
    fallback.device_index = index;
    return KorvelAppData{
        .update_state = Idle{},
        .library_version = "-",
        .current_state = fallback,
        .pending_state = fallback,
        .error = make_error_slot(std::move(data.error())),
        .device_count = 1,
    };
}

kr::Result<> apply_settings(const DeviceState& state) {
    auto device = kr::device_open(state.device_index);
    if (!device) {
        return kr::failure_of(device);
    }
    // Each setter's result is returned as it is. A failure stops there, leaving the settings
    // written before it in place on the board.
    if (auto set = kr::device_set_id_led_state(*device, state.id_led_state); !set) {
        return set;
    }
    if (auto set = kr::device_set_trigger_polarity(*device, state.trigger_polarity); !set) {
        return set;
    }
    if (auto set = kr::device_set_trigger_status(*device, state.trigger_status); !set) {
        return set;
    }
    return kr::device_set_clock(*device, state.clock);
}
