// The ways the library raises a failure; the export frame turns each into a result code.
#pragma once

#include <korvel.h>

#include <string>

namespace korvel {

// A failure of the library's own, in the Korvel category.
[[noreturn]] void fail(kr_rc_t code, const std::string& text);

// A failed platform call: the calling thread's last error, in the system category.
[[noreturn]] void fail_with_last_error(const char* text);

// An output pointer the caller must give: null fails with null_parameter.
void require_output(const void* output, const char* text);

}  // namespace korvel
