#include "update_workers.h"

#include <atomic>

namespace {

std::atomic<int> running{0};

}  // namespace

kr::Result<> start_update_worker(WorkerJob job) {
    ++running;
    auto started = start_detached_thread([job = std::move(job)]() mutable {
        job();
        --running;
    });
    if (!started) {
        --running;
    }
    return started;
}

bool update_worker_running() {
    return running.load() > 0;
}
