/*
 * Records the program's starting affinity once, then either pins a thread to the highest-numbered
 * CPU in that set or gives it the whole set back. note_starting_cpus must run first: the
 * zero-initialized set holds no CPU, and chosen_cpu would throw.
 */
#include "cpu_placement.h"

#include <stdexcept>

#include <sched.h>

namespace {

cpu_set_t starting_cpus;

int chosen_cpu() {
    // The scan runs downward, so the highest CPU wins: from {0, 2, 5} it picks 5.
    for (int cpu = CPU_SETSIZE - 1; cpu >= 0; --cpu)
        if (CPU_ISSET(cpu, &starting_cpus)) return cpu;
    throw std::runtime_error("the program may run on no CPU");
}

}  // namespace

void note_starting_cpus() {
    if (::sched_getaffinity(0, sizeof starting_cpus, &starting_cpus) != 0)
        throw std::runtime_error("cannot read the CPUs the program may run on");
}

void place_this_thread(Placement placement) {
    // Unpinned copies the starting set back, which undoes an earlier pin of this thread.
    cpu_set_t cpus = starting_cpus;
    if (placement == Placement::pinned) {
        CPU_ZERO(&cpus);
        CPU_SET(chosen_cpu(), &cpus);
    }
    if (::sched_setaffinity(0, sizeof cpus, &cpus) != 0) throw std::runtime_error("cannot place the benchmark");
}

std::string describe(Placement placement) {
    if (placement == Placement::pinned) return "pinned to CPU " + std::to_string(chosen_cpu());
    return "unpinned (" + std::to_string(CPU_COUNT(&starting_cpus)) + " CPUs)";
}

std::string benchmark_name(const std::string& subject, const std::string& how, Placement placement) {
    return subject + "/" + how + (placement == Placement::pinned ? "/pinned" : "/unpinned");
}
