// The sink of the failure log: one file, opened by the library itself so that the open
// can refuse what a shared temporary directory may hold in the log's place.
#pragma once

#include <spdlog/sinks/base_sink.h>

#include <cstdio>
#include <mutex>
#include <string>

namespace korvel {

class log_file_sink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    // Creates the file or empties it; throws spdlog::spdlog_ex when it cannot or must not.
    explicit log_file_sink(const std::string& path);
    ~log_file_sink() override;
    log_file_sink(const log_file_sink&) = delete;
    log_file_sink& operator=(const log_file_sink&) = delete;

protected:
    void sink_it_(const spdlog::details::log_msg& message) override;
    void flush_() override;

private:
    std::FILE* file_;
};

}  // namespace korvel
