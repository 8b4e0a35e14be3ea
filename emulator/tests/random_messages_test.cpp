// Whatever arrives on a board's socket, the board answers each message once and goes on.
#include "board_client.h"
#include "platform/wire.h"

#include <cerrno>
#include <random>

#include <sys/socket.h>
#include <unistd.h>

using korvel::Request;

namespace {

// Mostly near misses of real requests: a known code with a wrong length, an odd offered
// length, random data; now and then plain noise of any length.
Bytes random_message(std::mt19937& random) {
    // Every call to percent draws a fresh number. Lengths 0 to 7 come about 10% of the time; of
    // the remaining 90%, about half get the request's exact length and half get a random length up
    // to 3000.
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<std::uint32_t> request(0, korvel::request_count - 1);
    std::uniform_int_distribution<std::uint32_t> any;
    const std::uint32_t n = request(random);
    const auto shape = korvel::shape_of(static_cast<Request>(n));
    std::size_t length;
    if (percent(random) < 10) length = std::uniform_int_distribution<std::size_t>(0, 7)(random);
    else if (percent(random) < 50) length = 8 + shape.data;
    else length = std::uniform_int_distribution<std::size_t>(0, 3000)(random);

    Bytes message(length);
    for (auto& byte : message) byte = static_cast<std::uint8_t>(any(random));
    // Only messages with room for a header get one, and then only 80% of the time. Half of those
    // offer exactly the status word plus the payload; the rest offer a random value below 64.
    if (length >= 8 && percent(random) < 80) {
        const std::uint32_t offered =
            percent(random) < 50 ? korvel::status_word_size + shape.payload : any(random) % 64;
        korvel::wire::put_request_header(message.data(), {korvel::ioctl_code(static_cast<Request>(n)), offered});
    }
    return message;
}

}  // namespace

TEST(RandomMessages, EachGetsOneReplyAndTheBoardGoesOn) {
    korvel::emulator::Emulator emulator;
    const auto board = emulator.add_board();
    const int fd = connect_raw(board->socket_path());
    // The fixed seed makes every run send the same sequence, so a failure at message i can be
    // reproduced.
    std::mt19937 random(20240611);
    Bytes reply(4096);
    for (int i = 0; i < 5000; ++i) {
        const Bytes message = random_message(random);
        // MSG_NOSIGNAL means a closed peer gives an error return here rather than a SIGPIPE that
        // would kill the test.
        ASSERT_EQ(::send(fd, message.data(), message.size(), MSG_NOSIGNAL), static_cast<ssize_t>(message.size()));
        const ssize_t received = ::recv(fd, reply.data(), reply.size(), 0);
        ASSERT_GE(received, 4) << "message " << i;
        const std::uint32_t result = korvel::wire::get_u32(reply.data());
        // The first four bytes are the call's result: 0 lets the call through, and a reply may
        // then carry more bytes. Any refusal must be EINVAL or ENOTTY, and its reply is those four
        // bytes alone.
        ASSERT_TRUE(result == 0 || result == EINVAL || result == ENOTTY) << "message " << i << ": " << result;
        if (result != 0) ASSERT_EQ(received, 4) << "message " << i;
    }
    ::close(fd);

    // After 5000 messages of noise, a new connection must still get a normal answer.
    const BoardClient client(board->socket_path());
    const Answer answer = client.send(Request::get_driver_version);
    EXPECT_TRUE(answer.completed);
    EXPECT_EQ(answer.status, 0);
    EXPECT_TRUE(board->present());
}
