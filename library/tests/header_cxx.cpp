// The public header on its own in a C++ translation unit; its layout checks run here too.
#include <korvel.h>

#include <type_traits>

static_assert(offsetof(kr_version_t, major) == 0 && offsetof(kr_version_t, patch) == 8);
static_assert(offsetof(kr_clock_t, source) == 0 && offsetof(kr_update_chunk_t, offset) == 0);
static_assert(std::is_same_v<kr_rc_t, int32_t> && std::is_same_v<kr_update_status_t, int32_t>);
static_assert(std::is_same_v<decltype(&kr_device_open), kr_rc_t (*)(size_t, kr_device**)>);
