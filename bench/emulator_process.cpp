/*
 * Starts an emulator with one board in a child process. The child's first message is the board's
 * socket path, and the constructor waits for it. The child then keeps reading until the parent's
 * end closes.
 */
#include "emulator_process.h"

#include <emulator.h>

#include <stdexcept>
#include <string>

#include <sys/socket.h>

EmulatorProcess::EmulatorProcess()
    : process_([](int connection) {
          korvel::emulator::Emulator emulator;
          const std::string path = emulator.add_board()->socket_path().native();
          ::send(connection, path.data(), path.size(), MSG_NOSIGNAL);
          char ignored;
          while (::recv(connection, &ignored, 1, 0) > 0) {
          }
      }) {
    char path[4096];
    const ssize_t length = ::recv(process_.connection(), path, sizeof path, 0);
    // A length of 0 means the child closed its end before sending the path.
    if (length <= 0) throw std::runtime_error("the emulator did not start");
    socket_path_ = std::string(path, static_cast<std::size_t>(length));
}
