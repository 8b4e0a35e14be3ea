// Talks to an emulated board the way the library does: through the Linux stand-in of
// platform.h, one request per call.
#pragma once

#include "driver_requests.h"
#include "emulator.h"
#include "platform.h"
#include "platform/wire.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>

using Bytes = std::vector<std::uint8_t>;

struct Answer {
    bool completed = false;    // the call succeeded
    std::uint32_t error = 0;   // errno of a failed call
    std::uint32_t returned = 0;  // output bytes of a completed call
    std::int32_t status = 0;     // the driver's status word
    Bytes payload;               // what followed the status word
};

class BoardClient {
public:
    explicit BoardClient(const std::filesystem::path& socket)
        : handle_(korvel::platform::create_file_w(socket.wstring().c_str(), korvel::platform::generic_read,
                                                  korvel::platform::file_share_read, korvel::platform::open_existing,
                                                  korvel::platform::file_attribute_normal)) {}
    ~BoardClient() {
        if (is_open()) korvel::platform::close_handle(handle_);
    }
    BoardClient(const BoardClient&) = delete;
    BoardClient& operator=(const BoardClient&) = delete;

    bool is_open() const { return handle_ != korvel::platform::invalid_handle_value(); }

    // Request `r` with `input`, offering room for the status word and its payload
    // unless `offered` says otherwise.
    Answer send(korvel::Request r, const Bytes& input = {}, std::optional<std::uint32_t> offered = {}) const {
        return send_code(korvel::ioctl_code(r), input,
                         offered.value_or(korvel::status_word_size + korvel::shape_of(r).payload));
    }

    Answer send_code(std::uint32_t code, const Bytes& input, std::uint32_t offered) const {
        Bytes out(offered);
        std::uint32_t returned = 0;
        Answer answer;
        answer.completed = korvel::platform::device_io_control(handle_, code, input.empty() ? nullptr : input.data(),
                                                               static_cast<std::uint32_t>(input.size()), out.data(),
                                                               offered, &returned);
        if (!answer.completed) {
            answer.error = korvel::platform::get_last_error();
            return answer;
        }
        answer.returned = returned;
        if (returned >= 4) {
            std::memcpy(&answer.status, out.data(), 4);
            answer.payload.assign(out.begin() + 4, out.begin() + returned);
        }
        return answer;
    }

private:
    korvel::platform::Handle handle_;
};

template <class T>
Bytes bytes_of(const T& value) {
    Bytes bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

inline Bytes u32(std::uint32_t value) { return bytes_of(value); }

// One emulator with one board and a connection to it.
class BoardTest : public ::testing::Test {
protected:
    explicit BoardTest(const korvel::emulator::BoardConfig& config = {})
        : board(emulator.add_board(config)), client(board->socket_path()) {}

    korvel::emulator::Emulator emulator;
    std::shared_ptr<korvel::emulator::Board> board;
    BoardClient client;
};

// One firmware chunk: `length` bytes of `image` from `offset`, the rest of data zero.
inline Bytes chunk(std::uint32_t offset, std::uint32_t length, const Bytes& image = {}) {
    kr_update_chunk_t record{offset, length, {}};
    if (!image.empty()) std::memcpy(record.data, image.data() + offset, length);
    return bytes_of(record);
}

// The update status and the error that a status poll answers.
using UpdateStatus = std::pair<std::int32_t, std::int32_t>;

inline UpdateStatus update_status(const BoardClient& client) {
    const Answer answer = client.send(korvel::Request::update_get_status);
    EXPECT_TRUE(answer.completed);
    EXPECT_EQ(answer.status, 0);
    UpdateStatus status{-1, -1};
    if (answer.payload.size() == 8) {
        std::memcpy(&status.first, answer.payload.data(), 4);
        std::memcpy(&status.second, answer.payload.data() + 4, 4);
    }
    return status;
}

// A connection of our own to a board's socket, to send whatever messages a test needs.
inline int connect_raw(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.native().copy(address.sun_path, path.native().size());
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return fd;
}

// Request `r` as one message, its input all zero, offering room for its whole reply.
inline Bytes request_message(korvel::Request r) {
    const korvel::RequestShape shape = korvel::shape_of(r);
    Bytes message(korvel::wire::request_header_size + shape.data);
    korvel::wire::put_request_header(message.data(),
                                     {korvel::ioctl_code(r), korvel::status_word_size + shape.payload});
    return message;
}
