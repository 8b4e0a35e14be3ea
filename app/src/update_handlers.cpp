/*
 * Moves the data through a firmware update on the GUI thread: a chosen file sets Updating and
 * starts a worker, progress commands move the fraction, and the completion command goes Idle with
 * either an error or a fresh read of the board.
 */
#include "update_handlers.h"

#include "board_access.h"
#include "firmware_update.h"

#include <chrono>
#include <thread>
#include <utility>

bool on_command(KorvelAppData& data, const OpenFileReply& reply, const UpdateEnvironment& environment) {
    data.update_state = Updating{0.0};
    auto started = environment.start_worker(
        [path = reply.path, index = data.current_state.device_index, sink = environment.sink()]() mutable {
            firmware_update_thread(std::move(path), index, std::move(sink));
        });
    if (!started) {
        data.update_state = Idle{};
        data.error = make_error_slot(std::move(started.error()));
    }
    return true;
}

bool on_command(KorvelAppData& data, const Command& command, const UpdateEnvironment& environment) {
    if (command.selector == FW_UPDATE_COMPLETE) {
        const auto* holder = std::get_if<std::shared_ptr<UpdateOutcome>>(&command.payload);
        // A copy of a completion command whose outcome was already taken finds the holder empty
        // and is not handled.
        auto outcome = holder != nullptr && *holder != nullptr ? (*holder)->take() : std::nullopt;
        if (!outcome) {
            return false;
        }
        data.update_state = Idle{};
        if (!*outcome) {
            data.error = make_error_slot(std::move(outcome->error()));
            return true;
        }
        // The sleep blocks the GUI thread for the whole settle time, three seconds by default.
        std::this_thread::sleep_for(environment.settle_time);
        data = read_device_state(data.current_state.device_index);
        return true;
    }
    if (command.selector == FW_UPDATE_PROGRESS) {
        if (const auto* fraction = std::get_if<double>(&command.payload)) {
            data.update_state = Updating{*fraction};
            return true;
        }
    }
    return false;
}
