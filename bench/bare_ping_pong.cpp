#include "bare_ping_pong.h"

#include <stdexcept>

#include <sys/socket.h>
#include <unistd.h>

BarePingPong::BarePingPong(std::size_t request_bytes, std::size_t reply_bytes)
    : request_(request_bytes), reply_(reply_bytes + 1) {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0)
        throw std::runtime_error("socketpair failed");
    client_ = pair[0];
    server_ = pair[1];
    answering_ = std::thread([this, request_bytes, reply_bytes] {
        std::vector<std::uint8_t> request(request_bytes + 1);
        const std::vector<std::uint8_t> reply(reply_bytes);
        while (::recv(server_, request.data(), request.size(), 0) > 0)
            ::send(server_, reply.data(), reply.size(), MSG_NOSIGNAL);
    });
}

BarePingPong::~BarePingPong() {
    ::shutdown(client_, SHUT_RDWR);
    answering_.join();
    ::close(client_);
    ::close(server_);
}

std::size_t BarePingPong::round_trip() {
    ::send(client_, request_.data(), request_.size(), MSG_NOSIGNAL);
    return static_cast<std::size_t>(::recv(client_, reply_.data(), reply_.size(), 0));
}
