/*
 * Raises failures as std::system_error: library codes in the Korvel category, platform errors from
 * the calling thread's last error in the system category.
 */
#include "failures.h"

#include <system_error>

#include "error_category.h"
#include "platform/platform.h"

namespace korvel {

void fail(kr_rc_t code, const std::string& text) { throw std::system_error(make_error_code(code), text); }

void fail_with_last_error(const char* text) {
    throw std::system_error(static_cast<int>(platform::get_last_error()), std::system_category(), text);
}

void require_output(const void* output, const char* text) {
    if (output == nullptr) {
        fail(KR_RC_NULL_PARAMETER, text);
    }
}

}  // namespace korvel
