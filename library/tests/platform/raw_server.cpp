/*
 * Implements RawServer. The constructor binds and listens on the path, then starts a thread in
 * run(), which accepts one connection at a time and hands it to serve() until the stop eventfd
 * fires. serve() records each received message under the mutex before it calls the handler, so
 * requests() also returns messages whose answer closed the connection. The destructor writes to
 * the eventfd, joins the thread, then closes both descriptors and unlinks the socket file.
 */
#include "raw_server.h"

#include "platform/wire.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

RawServer::RawServer(std::filesystem::path path, Handler handler)
    : path_(std::move(path)), handler_(std::move(handler)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
    listener_ = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    stop_ = ::eventfd(0, EFD_CLOEXEC);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 4) != 0)
        throw std::runtime_error("raw server cannot listen at " + path_.native());
    thread_ = std::thread([this] { run(); });
}

RawServer::~RawServer() {
    const std::uint64_t one = 1;
    (void)::write(stop_, &one, sizeof one);
    thread_.join();
    ::close(listener_);
    ::close(stop_);
    ::unlink(path_.c_str());
}

std::vector<Bytes> RawServer::requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

void RawServer::run() {
    while (true) {
        pollfd fds[2] = {{stop_, POLLIN, 0}, {listener_, POLLIN, 0}};
        // The stop descriptor counts even when a connection waits, so a pending stop ends the
        // thread before another accept; a failed poll ends it too.
        if (::poll(fds, 2, -1) < 0 || fds[0].revents != 0) return;
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        const bool stopped = serve(connection);
        ::close(connection);
        if (stopped) return;
    }
}

// True when the server was told to stop.
bool RawServer::serve(int connection) {
    // One recv reads one seqpacket message, up to 65536 bytes.
    Bytes buffer(1 << 16);
    while (true) {
        pollfd fds[2] = {{stop_, POLLIN, 0}, {connection, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 || fds[0].revents != 0) return true;
        // Woken without POLLIN, for example by a hang-up alone, the connection is dropped.
        if ((fds[1].revents & POLLIN) == 0) return false;
        const ssize_t received = ::recv(connection, buffer.data(), buffer.size(), 0);
        // A zero-length read together with hang-up means the client closed. A zero-length read
        // without hang-up is an empty message, which is recorded and answered like any other.
        if (received < 0 || (received == 0 && (fds[1].revents & POLLHUP) != 0)) return false;
        const Bytes request(buffer.begin(), buffer.begin() + received);
        {
            const std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        const std::optional<Bytes> answer = handler_(request);
        // An empty answer closes the connection, and so does a failed send; MSG_NOSIGNAL turns a
        // send to a closed peer into an error return instead of SIGPIPE.
        if (!answer || ::send(connection, answer->data(), answer->size(), MSG_NOSIGNAL) < 0) return false;
    }
}

// Puts the result word at the start and the output after reply_header_size; reply(0) is just the
// header.
Bytes reply(std::uint32_t result, const Bytes& output) {
    Bytes message(korvel::wire::reply_header_size + output.size());
    korvel::wire::put_u32(message.data(), result);
    std::copy(output.begin(), output.end(), message.begin() + korvel::wire::reply_header_size);
    return message;
}
