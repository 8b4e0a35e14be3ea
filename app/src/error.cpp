/*
 * Turns failure causes into text and builds error values. code_name looks names up in a table by
 * offset. to_string dispatches on the active Cause alternative. Error keeps every context text but
 * shows only the last one. make_error, errno_error and check wrap raw codes.
 */
#include "error.h"

#include <array>
#include <utility>

namespace kr {
namespace {

// Row code + 13. Differs from the library's own names at -2 and -12.
constexpr std::array<std::string_view, 14> code_names{
    "invalid_frequency", "invalid_crc",   "pll_not_locked",        "timeout",
    "invalid_data",      "update_invalid_status", "invalid_device_type", "no_memory",
    "failed",            "null_parameter", "invalid_device",       "ad9516_communication_failure",
    "internal_error",    "success",
};

// Merges the lambdas into one callable, so std::visit picks the lambda whose parameter matches the
// active alternative; an alternative with no lambda would not compile.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};

}  // namespace

std::string code_name(kr_rc_t code) {
    // Index = code + 13: −13 gives "invalid_frequency", −10 gives "timeout", 0 gives "success".
    if (code >= -13 && code <= 0) {
        return std::string(code_names[static_cast<std::size_t>(code + 13)]);
    }
    // For example, −42 gives "unknown(-42)".
    return "unknown(" + std::to_string(code) + ")";
}

std::string KrError::to_string() const {
    return "Korvel library error. Code " + code_name(code);
}

std::string KrError::debug_string() const {
    return "KrError { code: " + code_name(code) + " }";
}

std::string to_string(const Cause& cause) {
    return std::visit(
        Overloaded{
            [](const KrError& e) { return e.to_string(); },
            [](const Utf8Error&) { return std::string("C string contained non-utf8 bytes"); },
            [](const IoError& e) {
                return e.code.message() + " (os error " + std::to_string(e.code.value()) + ")";
            },
            [](const SinkError&) { return std::string("Window missing for external event"); },
            [](const InvalidSettingValue& e) {
                return "The board reported " + std::to_string(e.value) + " for " + std::string(e.field) +
                       ", which holds only 0 or 1";
            },
            [](const ImageTooLarge& e) {
                return "The firmware image of " + std::to_string(e.size) +
                       " bytes is too large: at most 2147483647 bytes fit";
            },
            [](const ImageSizeChanged& e) {
                return "The firmware image changed size during the update: " + std::to_string(e.size_at_start) +
                       " bytes when it started, " + std::to_string(e.size_now) + " bytes now";
            },
        },
        cause);
}

Error::Error(Cause cause) : cause_(std::move(cause)) {}

Error Error::context(std::string text) && {
    // This takes an rvalue, so it chains on a fresh error, as in make_error(code).context(text),
    // and moves the error onward.
    contexts_.push_back(std::move(text));
    return std::move(*this);
}

std::string Error::to_string() const {
    // Earlier contexts stay in contexts() but are not shown.
    return contexts_.empty() ? kr::to_string(cause_) : contexts_.back();
}

Error make_error(kr_rc_t code) {
    return Error(KrError{code});
}

Error errno_error(int error_number) {
    return Error(IoError{std::error_code(error_number, std::generic_category())});
}

Result<> check(kr_rc_t rc) {
    // Any non-zero code fails, including positive driver statuses, whose names read "unknown(N)".
    if (rc != 0) {
        return std::unexpected(make_error(rc));
    }
    return {};
}

}  // namespace kr
