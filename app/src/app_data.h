// Everything the window shows, in one value: the board as last read, the settings being
// edited, the progress of a firmware update, the last failure, the library version and
// the number of boards. It lives on the GUI thread only.
#pragma once

#include "error.h"

#include <korvel.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

// A clock's source and frequency; the alignment bytes between them carry nothing.
bool operator==(const kr_clock_t& a, const kr_clock_t& b);

// One board's identity and settings. The default is what a failed read shows.
struct DeviceState {
    std::string driver_version = "-";
    std::string firmware_version = "-";
    std::string serial_number = "-";
    kr_clock_t clock{KR_CLOCK_SOURCE_EXTERNAL, 50'000'000};
    std::uint64_t device_index = 0;
    kr_id_led_state_t id_led_state = KR_ID_LED_STATE_OFF;
    kr_trigger_polarity_t trigger_polarity = KR_TRIGGER_POLARITY_RISING;
    kr_trigger_status_t trigger_status = KR_TRIGGER_STATUS_DISABLED;

    friend bool operator==(const DeviceState& a, const DeviceState& b) = default;
};

// No firmware update runs.
struct Idle {};
// A firmware update runs; `progress` is the fraction of the image sent, 0.0 to 1.0.
struct Updating {
    double progress = 0.0;
};
using KorvelAppUpdateState = std::variant<Idle, Updating>;

// The last failure, or nothing. A slot is never changed once made: setting or clearing
// the error installs a new slot, and the change test compares slots by identity.
using ErrorSlot = std::shared_ptr<const std::optional<kr::Error>>;
ErrorSlot make_error_slot();
ErrorSlot make_error_slot(kr::Error error);

// Made whole by read_device_state only.
struct KorvelAppData {
    KorvelAppUpdateState update_state;
    std::string library_version;
    DeviceState current_state;
    DeviceState pending_state;
    ErrorSlot error;
    std::uint64_t device_count = 0;
};

// The change test: true when nothing the window shows differs. Progress values compare
// by bit pattern, error slots by identity.
bool same(const KorvelAppData& a, const KorvelAppData& b);

bool is_updating(const KorvelAppData& data);

// The display text of the error the slot holds; empty when it holds none.
std::string error_text(const KorvelAppData& data);
