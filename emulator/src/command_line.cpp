/*
 * Turns the argument list into Options in one pass. Each option takes its value either after an
 * equals sign or from the next argument. Settings shared by all boards are gathered into one
 * BoardConfig and serial numbers are queued in order. Then one config per board is built, and
 * boards beyond the given serials get numbered defaults. Malformed input throws
 * std::invalid_argument with a message that names the option, and usage_text builds the help from
 * the default config.
 */
#include "command_line.h"

#include <charconv>
#include <cstdio>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace korvel::emulator {
namespace {

constexpr unsigned max_boards = 256;

[[noreturn]] void refuse(const std::string& message) { throw std::invalid_argument(message); }

template <class Number>
Number number(std::string_view option, std::string_view text, Number max) {
    Number value{};
    // Rejects empty text, signs, trailing characters, values beyond the type and values above
    // `max`. For example, "12x" stops at the x and is refused, and "-1" fails to parse as
    // unsigned.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value > max)
        refuse(std::string(option) + ": not a number from 0 to " + std::to_string(max) + ": " + std::string(text));
    return value;
}

// A board's text fields hold 32 bytes, whatever characters they make.
std::string_view field_text(std::string_view option, std::string_view text) {
    if (text.size() > 32) refuse(std::string(option) + ": longer than 32 bytes: " + std::string(text));
    return text;
}

Version version(std::string_view option, std::string_view text) {
    Version parsed;
    std::uint32_t* fields[] = {&parsed.major, &parsed.minor, &parsed.patch};
    std::string_view rest = text;
    for (std::size_t i = 0; i < 3; ++i) {
        // Exactly two dots: the patch number is the last field.
        const std::size_t dot = rest.find('.');
        if ((dot == std::string_view::npos) != (i == 2))
            refuse(std::string(option) + ": expected MAJOR.MINOR.PATCH: " + std::string(text));
        *fields[i] = number(option, rest.substr(0, dot), std::numeric_limits<std::uint32_t>::max());
        rest = dot == std::string_view::npos ? std::string_view{} : rest.substr(dot + 1);
    }
    // The text is kept exactly as typed, leading zeros included, and must fit 32 bytes.
    parsed.text = field_text(option, text);
    return parsed;
}

std::string default_serial(std::size_t index) {
    char serial[16];
    // The number is one-based: index 0 gives KRV-000001.
    std::snprintf(serial, sizeof serial, "KRV-%06zu", index + 1);
    return serial;
}

}  // namespace

Options parse_command_line(const std::vector<std::string>& arguments) {
    Options options;
    unsigned boards = 1;
    BoardConfig common;
    std::vector<std::string> serials;

    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view option = arguments[i];
        std::optional<std::string_view> attached;
        // Only options starting with "--" are split at the equals sign, so "-h=x" stays whole and
        // is refused as unknown.
        if (const std::size_t equals = option.find('='); option.starts_with("--") && equals != std::string_view::npos) {
            attached = option.substr(equals + 1);
            option = option.substr(0, equals);
        }
        // Takes the next argument and advances the loop past it, so a value is never read again as
        // an option.
        const auto value = [&]() -> std::string_view {
            if (attached) return *attached;
            if (i + 1 == arguments.size()) refuse(std::string(option) + ": missing value");
            return arguments[++i];
        };
        if (option == "--help" || option == "-h") {
            options.help = true;
        } else if (option == "--boards") {
            // Any number from 0 to max_boards is accepted, and 0 yields no boards.
            boards = number(option, value(), max_boards);
        } else if (option == "--driver-version") {
            common.driver_version = version(option, value());
        } else if (option == "--firmware-version") {
            common.firmware_version = version(option, value());
        } else if (option == "--serial") {
            // Each --serial goes to the next board in order, the first to board 0.
            serials.emplace_back(field_text(option, value()));
        } else if (option == "--prepare-time") {
            common.prepare_time = std::chrono::milliseconds(number(option, value(), 3'600'000u));
        } else {
            refuse("unknown option: " + std::string(arguments[i]));
        }
    }
    // Checked after every option is read, so --serial may come before --boards.
    if (serials.size() > boards) refuse("more serial numbers than boards");

    for (std::size_t index = 0; index < boards; ++index) {
        // Each board gets its own copy of the shared settings and then its serial.
        BoardConfig board = common;
        board.serial = index < serials.size() ? serials[index] : default_serial(index);
        options.boards.push_back(std::move(board));
    }
    return options;
}

std::string usage_text() {
    // The defaults shown come from a default-built config, so the help always matches the values
    // actually used.
    const BoardConfig defaults;
    return "Usage: korvel-emulator [options]\n"
           "Plays the Korvel board and its driver for the library on this machine, until\n"
           "interrupted (SIGINT or SIGTERM), then removes its sockets.\n"
           "\n"
           "  --boards N                 boards to serve (default 1, at most " + std::to_string(max_boards) + ")\n"
           "  --driver-version X.Y.Z     driver version of every board (default " + defaults.driver_version.text + ")\n"
           "  --firmware-version X.Y.Z   firmware version of every board (default " + defaults.firmware_version.text + ")\n"
           "  --serial TEXT              serial number of the next board, once per board;\n"
           "                             the others get " + default_serial(0) + ", " + default_serial(1) + ", ...\n"
           "  --prepare-time MS          how long a started firmware update stays busy\n"
           "                             (default 0)\n"
           "  -h, --help                 show this text\n";
}

}  // namespace korvel::emulator
