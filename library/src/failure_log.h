// The failure log: Korvel.log in the user's temporary directory, made by the first
// failure of the process, which empties the file where it can be emptied (on Windows,
// where another program keeps it from that, the lines follow the old ones), and one line
// per failure after that.
#pragma once

#include <spdlog/logger.h>

#include <cstdint>
#include <memory>
#include <string>

namespace korvel {

class korvel_log_context_t {
public:
    korvel_log_context_t();  // throws when there is no temporary directory
    virtual ~korvel_log_context_t() = default;

    std::string logger_name;
    std::string log_path;
    std::int32_t level;  // spdlog's trace: nothing filtered, every line flushed
};

// The library's logger, made on first use; throws when it cannot be made.
std::shared_ptr<spdlog::logger> get_logger();

}  // namespace korvel
