// The one frame that every exported function runs its work in: the work either
// completes (0) or raises; a system error is logged once and becomes the result, and
// nothing ever passes the library's edge.
#pragma once

#include <korvel.h>

#include <new>
#include <system_error>
#include <utility>

namespace korvel {

// Logs the failure under the export's name and gives its result: its own value in the
// Korvel category, failed for any other category. A line that cannot be written
// changes nothing in the result.
kr_rc_t report_failure(const char* export_name, const std::system_error& failure) noexcept;

template <class Work>
kr_rc_t export_frame(const char* export_name, Work&& work) noexcept {
    try {
        std::forward<Work>(work)();
        return KR_RC_SUCCESS;
    } catch (const std::system_error& failure) {
        return report_failure(export_name, failure);
    } catch (const std::bad_alloc&) {
        return KR_RC_NO_MEMORY;
    } catch (...) {
        return KR_RC_FAILED;
    }
}

}  // namespace korvel
