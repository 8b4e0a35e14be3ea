/*
 * Reads back the library's log file from the temporary folder and splits it into per-line messages
 * that tests can compare.
 */
#include "log_reader.h"

#include <fstream>
#include <iterator>
#include <regex>

namespace korvel::test {

std::filesystem::path log_path() { return std::filesystem::temp_directory_path() / "Korvel.log"; }

std::string log_text() {
    std::ifstream file(log_path(), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::string> logged_messages() {
    // Matches one whole line: a bracketed timestamp with milliseconds, logger Korvel, level error,
    // then the message up to CRLF. A line with another level, or one ending in a bare \n, stays
    // whole.
    static const std::regex line(
        R"(\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3}\] \[Korvel\] \[error\] ([^\r\n]*)\r\n)");
    const auto text = log_text();
    std::vector<std::string> messages;
    std::string::size_type start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        // A last line with no newline still counts and runs to the end of the text.
        end = end == std::string::npos ? text.size() : end + 1;
        const auto whole = text.substr(start, end - start);
        std::smatch match;
        messages.push_back(std::regex_match(whole, match, line) ? match[1].str() : whole);
        start = end;
    }
    return messages;
}

std::string code_text(const std::error_code& code) {
    return std::string(code.category().name()) + ":" + std::to_string(code.value());
}

}  // namespace korvel::test
