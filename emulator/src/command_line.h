// The options of the korvel-emulator program.
#pragma once

#include "emulator.h"

#include <string>
#include <vector>

namespace korvel::emulator {

struct Options {
    std::vector<BoardConfig> boards;
    bool help = false;
};

// The arguments after the program name; throws std::invalid_argument with a message
// meant for the user.
Options parse_command_line(const std::vector<std::string>& arguments);

std::string usage_text();

}  // namespace korvel::emulator
