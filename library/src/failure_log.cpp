#include "failure_log.h"

#include <fmt/format.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/spdlog.h>

#include <filesystem>
#include <mutex>

#include "log_file.h"
#include "platform/platform.h"

namespace korvel {

korvel_log_context_t::korvel_log_context_t()
    : logger_name("Korvel"),
      log_path(fmt::format("{}/{}", platform::narrow_file_name(std::filesystem::temp_directory_path()), "Korvel.log")),
      level(spdlog::level::trace) {}

std::shared_ptr<spdlog::logger> get_logger() {
    static const korvel_log_context_t context;
    // Two threads failing first at the same moment make one logger and empty the file once.
    static std::mutex creation;
    const std::lock_guard lock(creation);

    if (auto logger = spdlog::get(context.logger_name)) {
        return logger;
    }
    auto logger = std::make_shared<spdlog::logger>(context.logger_name,
                                                   std::make_shared<log_file_sink>(context.log_path));
    // The log's lines end in CR LF wherever it is written.
    logger->set_formatter(std::make_unique<spdlog::pattern_formatter>(spdlog::pattern_time_type::local, "\r\n"));
    spdlog::register_logger(logger);
    const auto level = static_cast<spdlog::level::level_enum>(context.level);
    logger->flush_on(level);
    logger->set_level(level);
    return logger;
}

}  // namespace korvel
