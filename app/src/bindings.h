// Bindings between a widget's value and a field of the data: get before every use of
// the widget, put after every event it handled. Both are pure and keep nothing.
#pragma once

#include "app_data.h"

#include <korvel.h>

// The "Device ID" stepper and pending_state.device_index. put truncates toward zero and
// saturates: NaN and anything below 0 give 0, 2^64 and above the largest index.
struct device_index_binding {
    using value_type = double;
    static double get(const KorvelAppData& data);
    static void put(KorvelAppData& data, double value);
};

// The two clock-source radio buttons and pending_state.clock.source.
struct clock_source_binding {
    using value_type = kr_clock_source_t;
    static kr_clock_source_t get(const KorvelAppData& data);
    static void put(KorvelAppData& data, kr_clock_source_t value);
};

// The progress bar and update_state: the fraction while updating, 0.0 when idle. put
// changes nothing.
struct update_progress_binding {
    using value_type = double;
    static double get(const KorvelAppData& data);
    static void put(KorvelAppData& data, double value);
};

// The sample-rate text box and stepper (megahertz) and pending_state.clock.frequency
// (hertz). put rounds to the nearest hertz, halves away from zero, so get then put
// keeps every frequency below 2^51 Hz; NaN gives 0 and the ends saturate.
struct frequency_mhz_binding {
    using value_type = double;
    static double get(const KorvelAppData& data);
    static void put(KorvelAppData& data, double mhz);
};
