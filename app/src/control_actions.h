// What the window's controls do to the data, on the GUI thread.
#pragma once

#include "app_data.h"

// "Toggle" buttons: flip one pending setting; the board is written only by Apply.
void on_id_led_toggle(KorvelAppData& data);
void on_trigger_polarity_toggle(KorvelAppData& data);
void on_trigger_status_toggle(KorvelAppData& data);

// "Apply" is disabled while there is nothing to apply.
bool apply_disabled_if(const KorvelAppData& data);

// "Apply": writes the pending settings to the board shown; for another pending board
// index it loads that board instead.
void on_apply_clicked(KorvelAppData& data);

// Release on the "Device ID" stepper: loads the board at the pending index. A firmware
// update that runs keeps its update state.
void reload_on_click(KorvelAppData& data);
