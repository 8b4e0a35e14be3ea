// The text of the sample-rate box: how a value is shown and which texts it accepts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The shortest decimal text that reads back as `value`, positional, never an exponent:
// 50, 9.375, 0.000249, -1.
std::string format_sample_rate(double value);

// The value of an accepted text, nothing for any other: an optional sign, then digits
// with an optional point and fraction (at least one digit) and an optional exponent, or
// inf, infinity or nan in any case. No blanks or grouping.
std::optional<double> parse_sample_rate(std::string_view text);
