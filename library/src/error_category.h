// Result codes inside the library: failures travel as std::system_error, and the
// library's own ones carry a kr_rc_t in the Korvel error category.
#pragma once

#include <korvel.h>

#include <string>
#include <system_error>

namespace korvel {

class Korvel_error_category_t : public std::error_category {
public:
    ~Korvel_error_category_t() override = default;
    const char* name() const noexcept override;
    // The code's name, or "invalid_rc" for any value without one (-12 among them).
    std::string message(int value) const override;
};

// The one category object of the process.
const Korvel_error_category_t& korvel_category();

std::error_code make_error_code(kr_rc_t value);

}  // namespace korvel
