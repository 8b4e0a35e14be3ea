/*
 * Keeps a count of running workers: it rises before the thread starts, so update_worker_running
 * sees the worker at once, and it falls when the job returns or when no thread could be made.
 */
#include "update_workers.h"

#include <atomic>
#include <system_error>
#include <thread>
#include <utility>

namespace {

std::atomic<int> running{0};

}  // namespace

kr::Result<> start_update_worker(WorkerJob job) {
    ++running;
    try {
        std::thread([job = std::move(job)]() mutable {
            job();
            --running;
        }).detach();
    } catch (const std::system_error& failure) {
        --running;
        return std::unexpected(kr::Error(kr::IoError{failure.code()}));
    }
    return {};
}

bool update_worker_running() {
    return running.load() > 0;
}
