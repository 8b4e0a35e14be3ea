// The firmware-update workers this program starts: each on a detached thread of its own,
// counted so that the program can tell, when its window has gone, whether one still runs.
#pragma once

#include "error.h"

#include <functional>

using WorkerJob = std::move_only_function<void()>;

// Runs `job` on a new detached thread and counts it until it ends; fails with the
// system's error when no thread can be made.
kr::Result<> start_update_worker(WorkerJob job);

bool update_worker_running();
