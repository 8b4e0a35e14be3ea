/*
 * Gives the library's result codes their own std::error_category, so a kr_rc_t can travel in a
 * std::system_error and be told apart from system errors.
 */
#include "error_category.h"

#include <array>
#include <string_view>

namespace korvel {

namespace {

// Names of 0 down to -13; -12 has none.
constexpr std::array<std::string_view, 14> code_names{
    "success",
    "internal_error",
    "ad9516_communication_error",
    "invalid_device",
    "null_parameter",
    "failed",
    "no_memory",
    "invalid_device_type",
    "update_invalid_status",
    "invalid_data",
    "timeout",
    "pll_not_locked",
    "",
    "invalid_frequency",
};

constexpr std::string_view unnamed_code = "invalid_rc";

}  // namespace

const char* Korvel_error_category_t::name() const noexcept { return "Korvel"; }

std::string Korvel_error_category_t::message(int value) const {
    // Names run from 0 down to -13 and are read at index -value, so -5 gives "failed". Positive
    // values, values below -13, and the empty name at -12 all give invalid_rc.
    if (value > 0 || value < -static_cast<int>(code_names.size() - 1)) {
        return std::string(unnamed_code);
    }
    const auto name = code_names[static_cast<std::size_t>(-value)];
    return std::string(name.empty() ? unnamed_code : name);
}

const Korvel_error_category_t& korvel_category() {
    // A single static object, because error_category comparison compares objects.
    static const Korvel_error_category_t category;
    return category;
}

std::error_code make_error_code(kr_rc_t value) { return {value, korvel_category()}; }

}  // namespace korvel
