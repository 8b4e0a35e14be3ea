// Clients that misbehave on their connections: one that never reads its replies, one
// that shuts down its writing side, more connections than a board serves. None of them
// keeps a board busy or from being unplugged.
#include "board_client.h"
#include "stuck_client.h"

#include <cerrno>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

using korvel::Request;
using korvel::emulator::Emulator;

TEST(Connections, UnplugEndsAConnectionWhoseClientNeverReads) {
    Emulator emulator;
    const auto board = emulator.add_board();
    const int fd = connect_raw(board->socket_path());
    ASSERT_NO_FATAL_FAILURE(send_until_full(fd));
    auto removed = std::async(std::launch::async, [&] { emulator.remove_board(board); });
    const bool ended = removed.wait_for(hang_limit) == std::future_status::ready;
    ::close(fd);  // frees a board thread still stuck in sending, so that the test ends either way
    removed.wait();
    EXPECT_TRUE(ended) << "remove_board waited for a client that never reads";
}

TEST(Connections, TheEndOfInputEndsTheConnection) {
    struct Case {
        const char* name;
        std::vector<Bytes> messages;
        std::vector<std::uint32_t> results;  // of the replies before the end
    };
    const Case cases[] = {
        {"nothing", {}, {}},
        {"a request", {request_message(Request::get_serial)}, {0}},
        {"an empty message", {Bytes{}}, {EINVAL}},
        {"a request and an empty message", {request_message(Request::get_serial), Bytes{}}, {0, EINVAL}},
    };
    Emulator emulator;
    const auto board = emulator.add_board();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int fd = connect_raw(board->socket_path());
        const timeval limit{hang_limit.count(), 0};
        ASSERT_EQ(::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit), 0);
        for (const Bytes& message : c.messages)
            ASSERT_EQ(::send(fd, message.data(), message.size(), MSG_NOSIGNAL), static_cast<ssize_t>(message.size()));
        ASSERT_EQ(::shutdown(fd, SHUT_WR), 0);

        std::vector<std::uint32_t> results;
        Bytes reply(4096);
        ssize_t received = 0;
        while (results.size() <= c.results.size() && (received = ::recv(fd, reply.data(), reply.size(), 0)) >= 4)
            results.push_back(korvel::wire::get_u32(reply.data()));
        EXPECT_EQ(results, c.results);
        EXPECT_EQ(received, 0) << "the board did not end the connection";
        ::close(fd);
    }
}

TEST(Connections, ABoardRefusesConnectionsBeyondItsLimitAtOnce) {
    Emulator emulator;
    const auto board = emulator.add_board();
    std::vector<std::unique_ptr<BoardClient>> served;
    for (std::size_t i = 0; i < korvel::emulator::connections_per_board; ++i) {
        served.push_back(std::make_unique<BoardClient>(board->socket_path()));
        ASSERT_TRUE(served.back()->send(Request::get_serial).completed) << i;
    }
    const BoardClient refused(board->socket_path());
    const Answer answer = refused.send(Request::get_serial);
    EXPECT_FALSE(answer.completed);
    EXPECT_EQ(answer.error, static_cast<std::uint32_t>(ENODEV));

    // A connection that ends makes room for another, as soon as the board has seen it go.
    served.pop_back();
    bool room = false;
    for (const auto deadline = std::chrono::steady_clock::now() + hang_limit;
         !room && std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(std::chrono::milliseconds(1)))
        room = BoardClient(board->socket_path()).send(Request::get_serial).completed;
    EXPECT_TRUE(room);
    EXPECT_TRUE(served.front()->send(Request::get_serial).completed);
}
