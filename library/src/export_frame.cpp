#include "export_frame.h"

#include <fmt/ostream.h>

#include "error_category.h"
#include "failure_log.h"

namespace korvel {

kr_rc_t report_failure(const char* export_name, const std::system_error& failure) noexcept {
    const std::error_code& code = failure.code();
    try {
        get_logger()->error("[{}] Error: {}, {}", export_name, fmt::streamed(code), failure.what());
    } catch (...) {
        // No temporary directory, a log file refused or not made, no memory: the
        // caller is told what failed all the same.
    }
    return code.category() == korvel_category() ? code.value() : KR_RC_FAILED;
}

}  // namespace korvel
