// A client that sends requests and never reads the replies, and how long a test waits
// for the board to get past it before it calls that a hang.
#pragma once

#include "board_client.h"

#include <cerrno>
#include <chrono>

#include <sys/socket.h>
#include <sys/time.h>

inline constexpr std::chrono::seconds hang_limit{10};

// Sends requests on `fd` without reading until the board has taken none for a while:
// by then its thread is stuck in sending a reply that nobody reads, not merely busy.
inline void send_until_full(int fd) {
    const timeval patience{0, 200'000};
    ASSERT_EQ(::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience), 0);
    const Bytes message = request_message(korvel::Request::get_serial);
    while (::send(fd, message.data(), message.size(), MSG_NOSIGNAL) > 0) {
    }
    ASSERT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK) << errno;
}
