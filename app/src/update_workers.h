// The firmware-update workers this program starts, counted so that the program can tell,
// when its window has gone, whether one still runs.
#pragma once

#include "firmware_update.h"

// Runs `job` on a new detached thread, as start_detached_thread does, and counts it
// until it ends.
kr::Result<> start_update_worker(WorkerJob job);

bool update_worker_running();
