/*
 * Keeps the data and its followers: edit copies the data, runs the handler, and refreshes every
 * follower only when same finds a change.
 */
#include "window_data.h"

#include <utility>

WindowData::WindowData(KorvelAppData initial) : data_(std::move(initial)) {}

void WindowData::edit(const Handler& handler) {
    const KorvelAppData before = data_;
    handler(data_);
    if (same(before, data_)) {
        return;
    }
    for (const auto& refresh : followers_) {
        refresh(data_);
    }
}

void WindowData::follow(Refresh refresh) {
    refresh(data_);
    followers_.push_back(std::move(refresh));
}
