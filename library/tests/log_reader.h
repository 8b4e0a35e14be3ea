// The failure log as a test sees it: the file in this test's TMPDIR.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace korvel::test {

std::filesystem::path log_path();

// The whole file, bytes as written; empty when there is none.
std::string log_text();

// The message of every line, the pattern's date, time, logger and level taken off;
// a line not of the log's form is kept whole so that a comparison shows it.
std::vector<std::string> logged_messages();

// A code as the log writes it: its category's name, ":" and its value.
std::string code_text(const std::error_code& code);

}  // namespace korvel::test
