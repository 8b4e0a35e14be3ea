// korvel-emulator: serves emulated boards in the class folder until SIGINT or SIGTERM.
#include "command_line.h"
#include "emulator.h"

#include <csignal>
#include <exception>
#include <iostream>
#include <stdexcept>

#include <pthread.h>

int main(int argc, char** argv) {
    using namespace korvel::emulator;
    Options options;
    try {
        options = parse_command_line({argv + 1, argv + argc});
    } catch (const std::invalid_argument& error) {
        std::cerr << "korvel-emulator: " << error.what() << "\nTry 'korvel-emulator --help'.\n";
        return 2;
    }
    if (options.help) {
        std::cout << usage_text();
        return 0;
    }

    // The stop signals are taken by sigwait alone: blocked before the first thread starts,
    // so every thread inherits the mask. A launcher may have left them ignored.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    try {
        Emulator emulator;
        std::cout << "class folder: " << emulator.class_folder().native() << '\n';
        for (std::size_t index = 0; index < options.boards.size(); ++index) {
            const BoardConfig& config = options.boards[index];
            const auto board = emulator.add_board(config);
            std::cout << "board " << index << " (serial " << config.serial << "): " << board->socket_path().native()
                      << '\n';
        }
        std::cout << "serving until interrupted" << std::endl;
        int received = 0;
        sigwait(&stop, &received);
    } catch (const std::exception& error) {
        std::cerr << "korvel-emulator: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
