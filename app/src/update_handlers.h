// The GUI thread's side of a firmware update: the chosen file starts a worker, and the
// worker's commands move the data through the update.
#pragma once

#include "app_data.h"
#include "update_commands.h"
#include "update_workers.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

// What the command handler needs besides the data.
struct UpdateEnvironment {
    // A new handle of the window's external-event sink.
    std::function<std::unique_ptr<EventSink>()> sink;
    // Starts the worker: start_update_worker in the program, so that it is counted; tests
    // run it in place or on a thread they join.
    std::function<kr::Result<>(WorkerJob)> start_worker;
    // How long the GUI thread waits after a successful update before reading the board.
    std::chrono::milliseconds settle_time = std::chrono::seconds(3);
};

// The open-file dialog's answer: the file the user chose.
struct OpenFileReply {
    std::filesystem::path path;
};

// The delegate's command handler; returns whether it handled the command.
// An open-file reply shows Updating 0.0 and starts the worker for the board the window
// shows (current_state.device_index); a worker that cannot start ends the update with
// its error.
bool on_command(KorvelAppData& data, const OpenFileReply& reply, const UpdateEnvironment& environment);
// FW_UPDATE_PROGRESS sets Updating with the fraction. FW_UPDATE_COMPLETE takes the
// outcome (an empty holder: not handled) and goes Idle: a failure goes into the error
// slot, a success waits settle_time and reads the board current_state names afresh.
// Any other command is not handled.
bool on_command(KorvelAppData& data, const Command& command, const UpdateEnvironment& environment);
