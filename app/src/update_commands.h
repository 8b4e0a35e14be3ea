// The two commands through which a firmware-update worker reports to the GUI thread,
// and the sink that carries them there.
#pragma once

#include "error.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>

inline constexpr std::string_view FW_UPDATE_PROGRESS = "fw_update_progress";
inline constexpr std::string_view FW_UPDATE_COMPLETE = "fw_update_complete";

// Holds a value that can be taken out once; a second take finds it empty.
template <class T>
class TakeOnce {
public:
    explicit TakeOnce(T value) : value_(std::move(value)) {}

    std::optional<T> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(value_, std::nullopt);
    }

private:
    std::mutex mutex_;
    std::optional<T> value_;
};

using UpdateOutcome = TakeOnce<kr::Result<>>;

// A selector and its payload: for FW_UPDATE_PROGRESS the fraction of the image written,
// for FW_UPDATE_COMPLETE the update's outcome. Copies share the outcome's holder.
struct Command {
    std::string_view selector;
    std::variant<double, std::shared_ptr<UpdateOutcome>> payload;
};

Command progress_command(double fraction);
Command complete_command(kr::Result<> outcome);

// A handle of the window's external-event sink; a worker thread may own one. The window
// implements it, tests fake it.
class EventSink {
public:
    virtual ~EventSink() = default;
    // Queues `command` for the GUI thread, in order; fails with SinkError once the
    // window can no longer take commands, a closed one once the window has closed.
    virtual kr::Result<> submit_command(Command command) = 0;
};
