// Where a benchmark runs: every process and thread of it on one CPU, so that a round trip
// costs two switches on that CPU and no wake-up of another, or wherever the system puts
// them. The one CPU is the last of those the program was started on; run it under taskset
// to choose it.
#pragma once

#include <string>

enum class Placement { pinned, unpinned };

inline constexpr Placement placements[] = {Placement::pinned, Placement::unpinned};

// Remembers the CPUs the program was started on; call before any other function here.
void note_starting_cpus();
// Places the calling thread, and the threads and processes it starts from now on.
void place_this_thread(Placement placement);
// "pinned to CPU 7" or "unpinned (8 CPUs)", for the report.
std::string describe(Placement placement);
// "<subject>/<how>/pinned" or ".../unpinned": the name of a benchmark.
std::string benchmark_name(const std::string& subject, const std::string& how, Placement placement);
