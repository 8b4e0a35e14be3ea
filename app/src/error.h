// The program's failure values: an error value owns exactly one cause and a chain of
// context texts, and shows the context added last, or its cause when it has none.
// Error values are moved, never copied, from where a failure happens up to the error
// slot of the window's data.
#pragma once

#include <korvel.h>

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

namespace kr {

// Name of a library result code: "success", "invalid_device", ...; a code outside
// -13..0 (a driver status passed through) is "unknown(N)".
std::string code_name(kr_rc_t code);

// A library call returned the non-zero `code`.
struct KrError {
    kr_rc_t code;

    // "Korvel library error. Code invalid_device"
    std::string to_string() const;
    // "KrError { code: invalid_device }"
    std::string debug_string() const;
};

// A text field from the library was not UTF-8: "C string contained non-utf8 bytes".
struct Utf8Error {};

// The operating system refused a file (or thread) operation: its message, then
// " (os error N)".
struct IoError {
    std::error_code code;
};

// The window can no longer take commands: "Window missing for external event".
// `closed`: the window closed its sink on purpose, as when the user quits; otherwise
// the toolkit refused the command, which nobody asked for.
struct SinkError {
    bool closed = false;
};

// The board reported a value outside 0 and 1 for a two-valued setting.
struct InvalidSettingValue {
    std::string_view field;  // "id_led_state", "trigger_polarity", "trigger_status", "clock source"
    std::uint32_t value;
};

// A firmware image too long for the 32-bit chunk offsets.
struct ImageTooLarge {
    std::uint64_t size;
};

// The firmware image file ended before, or held more than, the size it had when the
// update started (another program rewrote it, or a download is still running).
struct ImageSizeChanged {
    std::uint64_t size_at_start;
    std::uint64_t size_now;
};

using Cause =
    std::variant<KrError, Utf8Error, IoError, SinkError, InvalidSettingValue, ImageTooLarge, ImageSizeChanged>;

std::string to_string(const Cause& cause);

class Error {
public:
    explicit Error(Cause cause);
    Error(Error&&) noexcept = default;
    Error& operator=(Error&&) noexcept = default;
    Error(const Error&) = delete;
    Error& operator=(const Error&) = delete;

    // Adds a context text; it is what the error shows from now on.
    Error context(std::string text) &&;

    const Cause& cause() const noexcept { return cause_; }
    const std::vector<std::string>& contexts() const noexcept { return contexts_; }

    // The context text added last, or the cause's text.
    std::string to_string() const;

private:
    Cause cause_;
    std::vector<std::string> contexts_;
};

template <class T = void>
using Result = std::expected<T, Error>;

// Hands the error of a failed result on, to a caller whose result holds another value.
template <class T>
std::unexpected<Error> failure_of(Result<T>& failed) {
    return std::unexpected(std::move(failed.error()));
}

// An error value whose cause is a KrError of the non-zero `code`.
Error make_error(kr_rc_t code);

// An errno value, in the generic category on every platform: on Windows the system
// category holds Win32 codes, in which a refused permission (13) reads as invalid data.
Error errno_error(int error_number);

// Success for 0, otherwise the error value of the code.
Result<> check(kr_rc_t rc);

}  // namespace kr
