/*
 * Converts between a sample rate and the text of its box. Parsing strips an optional sign itself,
 * checks the grammar with scan_decimal and leaves conversion to std::from_chars. scan_decimal also
 * gives the power of ten of the leading digit, which picks infinity or zero when the value lies
 * outside a double's range. Formatting uses std::to_chars in fixed form.
 */
#include "sample_rate_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

namespace {

// Only ASCII 0 to 9 count, whatever the locale.
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Only the text is lowered, so `word` must be given in lower case.
bool equals_ignoring_case(std::string_view text, std::string_view word) {
    return text.size() == word.size() && std::equal(text.begin(), text.end(), word.begin(), [](char a, char b) {
               return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b;
           });
}

// Checks digits [. digits] [e [sign] digits] with at least one mantissa digit, and
// gives the power of ten of the first significant digit (0 for a zero), which tells an
// overflow from an underflow when the value is out of the double's range.
std::optional<std::int64_t> scan_decimal(std::string_view text) {
    // The exponent is capped at one billion, so a long run of exponent digits cannot overflow the
    // 64-bit arithmetic below.
    constexpr std::int64_t power_cap = 1'000'000'000;
    std::size_t i = 0;
    std::int64_t integer_digits = 0;
    std::int64_t first_nonzero = -1;  // index among all mantissa digits
    std::int64_t digits = 0;
    for (; i < text.size() && is_digit(text[i]); ++i, ++digits, ++integer_digits) {
        if (text[i] != '0' && first_nonzero < 0) first_nonzero = digits;
    }
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && is_digit(text[i]); ++i, ++digits) {
            if (text[i] != '0' && first_nonzero < 0) first_nonzero = digits;
        }
    }
    if (digits == 0) {
        return std::nullopt;
    }
    std::int64_t exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            negative = text[i] == '-';
            ++i;
        }
        if (i == text.size()) {
            return std::nullopt;
        }
        for (; i < text.size() && is_digit(text[i]); ++i) {
            exponent = std::min(exponent * 10 + (text[i] - '0'), power_cap);
        }
        if (negative) exponent = -exponent;
    }
    if (i != text.size()) {
        return std::nullopt;
    }
    // For "0.00123e2": 1 integer digit, the first non-zero at mantissa index 3 and exponent 2 give
    // 1 - 3 - 1 + 2 = -1, the power of ten of 0.123.
    return first_nonzero < 0 ? 0 : integer_digits - first_nonzero - 1 + exponent;
}

}  // namespace

std::string format_sample_rate(double value) {
    // Room for the longest fixed form: a sign, 309 integer digits, or 0. and 324 fraction
    // digits below 1.
    std::array<char, 400> text;
    // Without a precision, fixed form gives the shortest digits that read back as the same double.
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    return std::string(text.data(), result.ptr);
}

std::optional<double> parse_sample_rate(std::string_view text) {
    bool negative = false;
    // The sign is removed before from_chars, which accepts no leading plus, and applied at the
    // end, so "-1e-400" gives -0.0.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    double value;
    if (equals_ignoring_case(text, "inf") || equals_ignoring_case(text, "infinity")) {
        value = std::numeric_limits<double>::infinity();
    } else if (equals_ignoring_case(text, "nan")) {
        value = std::numeric_limits<double>::quiet_NaN();
    } else {
        const auto leading_power = scan_decimal(text);
        if (!leading_power) {
            return std::nullopt;
        }
        // scan_decimal has already accepted the whole text, so from_chars only converts it.
        const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
        if (result.ec == std::errc::result_out_of_range) {
            // A leading power of 0 or more means the value is at least 1 and overflowed, as in
            // "1e400" giving infinity; a negative one means it underflowed to zero.
            value = *leading_power >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
        } else if (result.ec != std::errc{} || result.ptr != text.data() + text.size()) {
            return std::nullopt;
        }
    }
    return negative ? -value : value;
}
