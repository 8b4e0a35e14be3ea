// Replacing a board's firmware from a file: the worker that drives the library's update
// requests and reports to the GUI thread through its event sink.
#pragma once

#include "error.h"
#include "update_commands.h"

#include <cstdint>
#include <filesystem>
#include <memory>

// Opens the board, resets and starts the update, polls every millisecond while busy,
// writes the file in chunks of 1024 bytes with a progress command after each, and
// completes. Posts progress 0.0 once the file is open. A path that names no regular file
// fails before anything is opened; images of 2^31 bytes or more are refused before the
// board is opened. Exactly the size the file had at the start is written: a file that
// ends before it or holds more fails with ImageSizeChanged, and the update is not
// completed.
kr::Result<> update_firmware(const std::filesystem::path& path, std::uint64_t index, EventSink& sink);

// The worker's body: update_firmware, then FW_UPDATE_COMPLETE with its outcome. When that
// cannot be posted it ends; unless the window was closed on purpose, it first writes
// "Could not submit command" to standard error.
void firmware_update_thread(std::filesystem::path path, std::uint64_t index, std::unique_ptr<EventSink> sink);
