/*
 * Serves one board over a Unix seqpacket socket. listen_at claims the path, and an acceptor thread
 * polls the listener and an eventfd, giving each accepted connection a Session with its own
 * thread. That thread reads one request per message, answers it through the model and sends the
 * reply. unplug() clears present_, removes the socket file, shuts every session socket down and
 * wakes the acceptor, which then stops; join() collects the acceptor and the remaining sessions. A
 * session that ends on its own marks itself finished and wakes the acceptor, which joins and
 * removes it. sessions_mutex_ guards the session list and each session's descriptor.
 */
#include "board_server.h"

#include "driver_requests.h"
#include "platform/wire.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

namespace korvel::emulator {
namespace {

// One byte more than the longest request, so that a longer message fits no request.
constexpr std::size_t request_buffer_size =
    wire::request_header_size +
    std::max_element(request_shapes.begin(), request_shapes.end(),
                     [](const RequestShape& a, const RequestShape& b) { return a.data < b.data; })->data +
    1;

sockaddr_un socket_address(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string& text = path.native();
    // The copy includes the terminating zero, so a path as long as sun_path, 108 bytes on Linux,
    // is already refused.
    if (text.size() >= sizeof address.sun_path)
        throw std::runtime_error("socket path is too long for a Unix socket: " + text);
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return address;
}

UniqueFd seqpacket_socket() {
    // Seqpacket keeps message boundaries, so each recvmsg yields exactly one client message.
    UniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    if (!fd) throw std::system_error(errno, std::generic_category(), "socket");
    return fd;
}

// A socket file that nobody listens on any more.
bool is_abandoned_socket(const std::filesystem::path& path, const sockaddr_un& address) {
    struct stat info {};
    // A missing path or anything other than a socket is never counted as abandoned, so such a file
    // is left alone.
    if (::lstat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) return false;
    UniqueFd probe = seqpacket_socket();
    // Only a refused connection counts. An accepted connection, or any other failure, leaves the
    // socket file in place.
    return ::connect(probe.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
           errno == ECONNREFUSED;
}

}  // namespace

std::optional<UniqueFd> listen_at(const std::filesystem::path& path) {
    const sockaddr_un address = socket_address(path);
    // Runs at most twice: an abandoned socket is unlinked and the bind retried once, and a second
    // EADDRINUSE yields nothing. Bind errors other than EADDRINUSE throw.
    for (bool replaced = false;; replaced = true) {
        UniqueFd fd = seqpacket_socket();
        if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            if (::listen(fd.get(), SOMAXCONN) != 0)
                throw std::system_error(errno, std::generic_category(), "listen on " + path.native());
            return fd;
        }
        if (errno != EADDRINUSE) throw std::system_error(errno, std::generic_category(), "bind " + path.native());
        if (replaced || !is_abandoned_socket(path, address)) return std::nullopt;
        ::unlink(path.c_str());
    }
}

BoardServer::BoardServer(const BoardConfig& config, std::filesystem::path socket_path, UniqueFd listener)
    : model_(config), socket_path_(std::move(socket_path)), listener_(std::move(listener)),
      wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    // Checked before the acceptor starts, so that thread never polls an invalid descriptor.
    if (!wake_) throw std::system_error(errno, std::generic_category(), "eventfd");
    acceptor_ = std::thread([this] { accept_connections(); });
}

BoardServer::~BoardServer() {
    // Unplugs first, so the joins below end; a session's own thread must therefore never destroy
    // the server.
    unplug();
    join();
}

BoardState BoardServer::state() const { return model_.state(); }
void BoardServer::modify(const std::function<void(BoardState&)>& change) { model_.modify(change); }
Faults BoardServer::faults() const { return model_.faults(); }
void BoardServer::set_faults(Faults faults) { model_.set_faults(std::move(faults)); }
const std::filesystem::path& BoardServer::socket_path() const { return socket_path_; }
bool BoardServer::present() const { return present_; }

void BoardServer::unplug() {
    {
        const std::lock_guard lock(unplug_mutex_);
        // The exchange runs under unplug_mutex_, so a waiter in unplugged_within cannot miss the
        // notification between checking present_ and waiting. Only the first call goes on.
        if (!present_.exchange(false)) return;
    }
    ::unlink(socket_path_.c_str());
    unplugged_.notify_all();
    {
        // Wakes a thread blocked in receiving and one blocked in sending to a client
        // that never reads alike.
        const std::lock_guard lock(sessions_mutex_);
        for (Session& session : sessions_)
            if (session.fd) ::shutdown(session.fd.get(), SHUT_RDWR);
    }
    wake_acceptor();
}

void BoardServer::join() {
    // The acceptor is joined first, because it alone starts sessions; after it, the swapped list
    // is final.
    if (acceptor_.joinable()) acceptor_.join();
    std::list<Session> sessions;
    {
        // Joined outside the lock, which each session takes on its way out.
        const std::lock_guard lock(sessions_mutex_);
        sessions.swap(sessions_);
    }
    for (Session& session : sessions) session.thread.join();
}

bool BoardServer::unplugged_within(std::chrono::milliseconds wait) {
    // A zero or negative wait only looks at present_, without locking or blocking.
    if (wait <= std::chrono::milliseconds::zero()) return !present_;
    std::unique_lock lock(unplug_mutex_);
    // Returns true as soon as the board is unplugged, or false once the wait runs out.
    return unplugged_.wait_for(lock, wait, [this] { return !present_; });
}

void BoardServer::wake_acceptor() {
    const std::uint64_t one = 1;
    // Adds one to the eventfd counter, retrying only after a signal interrupts the write.
    while (::write(wake_.get(), &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void BoardServer::accept_connections() {
    while (present_) {
        pollfd fds[2] = {{wake_.get(), POLLIN, 0}, {listener_.get(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // The wake descriptor is handled before the listener, so an unplug is noticed even while
        // connections keep arriving; the loop condition then ends the thread.
        if (fds[0].revents != 0) {
            std::uint64_t count = 0;
            // Reading drains the counter, so the next poll blocks until a new wake.
            while (::read(wake_.get(), &count, sizeof count) < 0 && errno == EINTR) {
            }
            join_finished_sessions();
            continue;
        }
        // An error on the listener ends accepting for good.
        if ((fds[1].revents & (POLLERR | POLLNVAL)) != 0) break;
        if ((fds[1].revents & POLLIN) == 0) continue;
        UniqueFd fd(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!fd) {
            // Out of descriptors or memory: give the system a moment instead of spinning.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                if (unplugged_within(std::chrono::milliseconds(10))) break;
            continue;
        }
        start_session(std::move(fd));
    }
    // Connections still waiting to be accepted are refused with the listener.
    listener_.reset();
}

void BoardServer::start_session(UniqueFd fd) {
    const std::lock_guard lock(sessions_mutex_);
    // A connection refused here is closed at once: its client's first request fails.
    if (!present_ || sessions_.size() >= connections_per_board) return;
    // Every message then carries its sender's credentials, an empty one too, and the end
    // of the connection carries none: that tells the two apart.
    const int on = 1;
    // If credentials cannot be turned on, the connection is dropped, since the end of input could
    // not be told from an empty message.
    if (::setsockopt(fd.get(), SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0) return;
    Session& session = sessions_.emplace_back();
    session.fd = std::move(fd);
    try {
        // The reference stays valid because std::list never moves its elements; the session
        // removes itself only after the thread is joined.
        session.thread = std::thread([this, &session] { serve(session); });
    } catch (const std::system_error&) {
        // Removing the session closes its descriptor, so the client's request fails.
        sessions_.pop_back();
    }
}

void BoardServer::join_finished_sessions() {
    const std::lock_guard lock(sessions_mutex_);
    for (auto it = sessions_.begin(); it != sessions_.end();) {
        if (it->finished) {
            // Joining under the lock cannot deadlock: a finished thread has released the lock and
            // only wakes the acceptor, which takes no lock.
            it->thread.join();
            it = sessions_.erase(it);
        } else {
            ++it;
        }
    }
}

void BoardServer::serve(Session& session) {
    const int fd = session.fd.get();
    // A message longer than every request is cut to this size and so matches no shape. The model
    // answers it with EINVAL rather than reading the truncated bytes as a valid request.
    std::vector<std::uint8_t> request(request_buffer_size);
    alignas(cmsghdr) std::array<std::byte, CMSG_SPACE(sizeof(ucred))> credentials;
    Reply reply;
    while (true) {
        iovec buffer{request.data(), request.size()};
        msghdr message{};
        message.msg_iov = &buffer;
        message.msg_iovlen = 1;
        message.msg_control = credentials.data();
        message.msg_controllen = credentials.size();
        const ssize_t received = ::recvmsg(fd, &message, MSG_CMSG_CLOEXEC);
        if (received < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // The end of input: the client closed or shut down its writing side, or the board
        // was unplugged. An empty message is a malformed request and is answered.
        if (received == 0 && message.msg_controllen == 0) break;

        // The configured delay comes before answering; if the board is unplugged during it, the
        // session ends without a reply.
        if (unplugged_within(model_.delay())) break;
        model_.answer(std::span(request.data(), static_cast<std::size_t>(received)), reply);
        ssize_t sent;
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE to the
        // process.
        do sent = ::send(fd, reply.message.data(), reply.message.size(), MSG_NOSIGNAL);
        while (sent < 0 && errno == EINTR);
        if (sent < 0) break;
        // Unplugs only after this reply is sent; the shutdown then makes the next recvmsg report
        // the end of input.
        if (reply.unplug) unplug();
    }
    end_session(session);
}

void BoardServer::end_session(Session& session) {
    {
        const std::lock_guard lock(sessions_mutex_);
        // Closed under the lock, so unplug() never shuts down a descriptor number that was closed
        // and reused elsewhere.
        session.fd.reset();
        session.finished = true;
    }
    // Lets the acceptor join this thread and drop the session.
    wake_acceptor();
}

}  // namespace korvel::emulator
