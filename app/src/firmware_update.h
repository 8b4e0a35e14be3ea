// Replacing a board's firmware from a file: the worker that drives the library's update
// requests, and the GUI thread's handling of the chosen file and the worker's commands.
#pragma once

#include "app_data.h"
#include "error.h"
#include "update_commands.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

// Opens the board, resets and starts the update, polls every millisecond while busy,
// writes the file in chunks of 1024 bytes with a progress command after each, and
// completes. Posts progress 0.0 once the file is open. Images of 2^31 bytes or more are
// refused before the board is opened.
kr::Result<> update_firmware(const std::filesystem::path& path, std::uint64_t index, EventSink& sink);

// The worker's body: update_firmware, then FW_UPDATE_COMPLETE with its outcome. When that
// cannot be posted it ends; unless the window was closed on purpose, it first writes
// "Could not submit command" to standard error.
void firmware_update_thread(std::filesystem::path path, std::uint64_t index, std::unique_ptr<EventSink> sink);

using WorkerJob = std::move_only_function<void()>;

// Runs `job` on a new detached thread; fails with the system's error when none can be made.
kr::Result<> start_detached_thread(WorkerJob job);

// What the command handler needs besides the data.
struct UpdateEnvironment {
    // A new handle of the window's external-event sink.
    std::function<std::unique_ptr<EventSink>()> sink;
    // Starts the worker; tests run it in place or on a thread they join.
    std::function<kr::Result<>(WorkerJob)> start_worker = start_detached_thread;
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
