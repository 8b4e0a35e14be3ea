/*
 * Tests the two conversions between a sample rate and its text. format_sample_rate must write the
 * shortest positional text that reads back as the same double, and never use an exponent.
 * parse_sample_rate accepts signs, bare leading or trailing points, exponents, infinity and NaN
 * words in any case, and out-of-range values. It refuses lone signs, spaces, digit separators,
 * hex, NaN payloads and non-ASCII digits.
 */
#include "sample_rate_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

// 9223372036854775807.0 rounds to 2^63, and dividing by 1e6 gives about 9223372036854.775808.
// Three decimals are enough to read back as that double. 1e21 is written out in full and 1.5e-7
// keeps its leading zeros, because exponent form is never used.
TEST(FormatSampleRate, ShortestPositionalText) {
    const std::pair<double, const char*> rows[] = {
        {50.0, "50"},
        {9.375, "9.375"},
        {0.000249, "0.000249"},
        {-1.0, "-1"},
        {0.0, "0"},
        {12.4, "12.4"},
        {16.08, "16.08"},
        {10.000001, "10.000001"},
        {16.079999, "16.079999"},
        {9223372036854775807.0 / 1e6, "9223372036854.775"},
        {-9223372036854775808.0 / 1e6, "-9223372036854.775"},
        {1e21, "1000000000000000000000"},
        {1.5e-7, "0.00000015"},
    };
    for (const auto& [value, text] : rows) {
        EXPECT_EQ(format_sample_rate(value), text);
    }
}

TEST(FormatSampleRate, ReadsBackAsTheSameValueAtBothEnds) {
    for (double value : {std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
                         std::numeric_limits<double>::denorm_min(), 0.1 + 0.2}) {
        const std::string text = format_sample_rate(value);
        EXPECT_EQ(text.find_first_of("eE"), std::string::npos) << text;
        EXPECT_EQ(parse_sample_rate(text), value) << text;
    }
}

// Exponents out of range do not fail the parse. They saturate to infinity or zero, even when the
// exponent is too long for any integer type, as in 1e99999999999999999999.
TEST(ParseSampleRate, AcceptedForms) {
    const std::pair<const char*, double> rows[] = {
        {"12.5", 12.5},   {"-1", -1.0},        {"+1", 1.0},          {"007", 7.0},       {"1.", 1.0},
        {".5", 0.5},      {"-.5", -0.5},       {"0.0000005", 5e-7},  {"1e13", 1e13},     {"1E13", 1e13},
        {"1e+3", 1e3},    {"2.5e-3", 2.5e-3},  {"1.e2", 100.0},      {"inf", inf},       {"-inf", -inf},
        {"+INF", inf},    {"Infinity", inf},   {"iNfInItY", inf},    {"1e400", inf},     {"-1e400", -inf},
        {"1e-400", 0.0},  {"0e999999", 0.0},   {"1e99999999999999999999", inf},
        {"0.000000000000000000000000000000000000000000001e-300", 0.0},
        {"100000000000000000000000000000000000000000000e300", inf},
    };
    for (const auto& [text, value] : rows) {
        const auto parsed = parse_sample_rate(text);
        ASSERT_TRUE(parsed.has_value()) << text;
        EXPECT_EQ(*parsed, value) << text;
    }
    // NaN never compares equal to itself, so these rows are checked with isnan instead of a value.
    for (const char* text : {"nan", "NaN", "-nAn"}) {
        const auto parsed = parse_sample_rate(text);
        ASSERT_TRUE(parsed.has_value()) << text;
        EXPECT_TRUE(std::isnan(*parsed)) << text;
    }
}

// Each text is either empty, only part of a number, has extra characters around a number, or uses
// a form other than plain decimal.
TEST(ParseSampleRate, RefusesEverythingElse) {
    for (const char* text : {"",     "-",     "+",      ".",      "-.",     "abc",    "1e",    "1e+",
                             "e5",   " 1",    "1 ",     "1,000",  "1_000",  "0x10",   "nan(1)", "infin",
                             "--1",  "+-1",   "1.2.3",  "1e5.5",  "1.5e-",  "in f",   "1f",    "١"}) {
        EXPECT_FALSE(parse_sample_rate(text).has_value()) << '"' << text << '"';
    }
}

}  // namespace
