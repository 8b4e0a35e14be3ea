#include "control_actions.h"

#include "board_access.h"

namespace {

template <class Setting>
void flip(Setting& setting) {
    setting = static_cast<Setting>(setting ^ 1);
}

// A fresh read replaces the data, but an update that runs keeps showing: its worker
// still reports to this window, and "Update Firmware" must not start a second one.
void load_board(KorvelAppData& data, std::uint64_t index) {
    auto update_state = data.update_state;
    data = read_device_state(index);
    data.update_state = update_state;
}

}  // namespace

void on_id_led_toggle(KorvelAppData& data) {
    flip(data.pending_state.id_led_state);
}

void on_trigger_polarity_toggle(KorvelAppData& data) {
    flip(data.pending_state.trigger_polarity);
}

void on_trigger_status_toggle(KorvelAppData& data) {
    flip(data.pending_state.trigger_status);
}

bool apply_disabled_if(const KorvelAppData& data) {
    return data.pending_state == data.current_state;
}

void on_apply_clicked(KorvelAppData& data) {
    if (data.current_state.device_index != data.pending_state.device_index) {
        load_board(data, data.pending_state.device_index);
        return;
    }
    if (auto applied = apply_settings(data.pending_state); !applied) {
        data.error = make_error_slot(std::move(applied.error()));
        return;
    }
    data.current_state = data.pending_state;
    data.error = make_error_slot();
}

void reload_on_click(KorvelAppData& data) {
    load_board(data, data.pending_state.device_index);
}
