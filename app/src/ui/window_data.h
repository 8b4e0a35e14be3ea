// The window's one data value and the widgets that follow it. Handlers change the value;
// after each, the change test decides whether every widget is refreshed from it.
#pragma once

#include "app_data.h"

#include <functional>
#include <vector>

class WindowData {
public:
    using Handler = std::function<void(KorvelAppData&)>;
    using Refresh = std::function<void(const KorvelAppData&)>;

    explicit WindowData(KorvelAppData initial);
    WindowData(const WindowData&) = delete;
    WindowData& operator=(const WindowData&) = delete;

    const KorvelAppData& get() const { return data_; }

    // Runs `handler` on the data; when the change test finds a change, refreshes every
    // follower from the new data.
    void edit(const Handler& handler);

    // Registers how a widget shows the data; it runs now and after every change.
    void follow(Refresh refresh);

private:
    KorvelAppData data_;
    std::vector<Refresh> followers_;
};
