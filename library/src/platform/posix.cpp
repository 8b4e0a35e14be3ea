// The Linux stand-in for the Configuration Manager and the driver calls: a board is a
// SOCK_SEQPACKET socket in the class folder, an open handle is a connection to it, and
// an I/O-control call is one request message answered by one reply message (wire.h).
#include "platform.h"
#include "posix_folders.h"
#include "utf8.h"
#include "wire.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

namespace korvel::platform {
namespace {

thread_local std::uint32_t last_error = 0;

bool fail(int error) {
    last_error = static_cast<std::uint32_t>(error);
    return false;
}

Handle fail_open(int error) {
    fail(error);
    return invalid_handle_value();
}

struct Connection {
    explicit Connection(int socket) : fd(socket) {}
    posix::UniqueFd fd;
    std::mutex mutex;  // one request and its reply at a time
    std::vector<std::uint8_t> reply;
};

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

bool is_interface(int folder, const char* name) {
    if (name[0] == '.') return false;
    struct stat info {};
    return ::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISSOCK(info.st_mode);
}

// The interface paths of the class, in ascending byte order of their socket names.
ConfigRet present_interfaces(const Guid& interface_class, std::vector<std::wstring>& paths) {
    posix::PrivateFolder folder = posix::open_class_folder(interface_class);
    if (folder.state == posix::FolderState::missing) return cr_success;
    if (folder.state == posix::FolderState::refused) return cr_access_denied;
    std::unique_ptr<DIR, DirCloser> dir(::fdopendir(folder.fd.get()));
    if (!dir) return cr_out_of_memory;
    folder.fd.release();

    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir.get())) {
        if (is_interface(::dirfd(dir.get()), entry->d_name)) names.emplace_back(entry->d_name);
    }
    std::sort(names.begin(), names.end());

    // A socket whose name is not valid UTF-8 has no wide form and is left out. A folder
    // path without one would leave out every board, so the call fails instead, but only
    // where there is a board to leave out.
    std::vector<std::wstring> wide_names;
    for (const std::string& name : names) {
        if (auto wide_name = posix::widen_utf8(name)) wide_names.push_back(std::move(*wide_name));
    }
    if (wide_names.empty()) return cr_success;
    const auto prefix = posix::widen_utf8(posix::class_folder(interface_class).string() + '/');
    if (!prefix) return cr_invalid_data;
    for (const std::wstring& wide_name : wide_names) paths.push_back(*prefix + wide_name);
    return cr_success;
}

// Characters of the list: each path with its NUL, then the closing NUL.
std::uint32_t list_length(const std::vector<std::wstring>& paths) {
    std::size_t length = 1;
    for (const std::wstring& path : paths) length += path.size() + 1;
    return static_cast<std::uint32_t>(length);
}

// The errno values with which a connection says that its board has gone away.
int board_error(int error) {
    return error == EPIPE || error == ECONNRESET || error == ENOTCONN ? ENODEV : error;
}

// An empty message and the end of the connection both read as 0 bytes.
bool peer_closed(int fd) {
    pollfd poll_fd{fd, POLLIN, 0};
    return ::poll(&poll_fd, 1, 0) == 1 && (poll_fd.revents & POLLHUP) != 0;
}

}  // namespace

ConfigRet cm_get_device_interface_list_size(std::uint32_t& length, const Guid& interface_class) {
    std::vector<std::wstring> paths;
    const ConfigRet result = present_interfaces(interface_class, paths);
    if (result == cr_success) length = list_length(paths);
    return result;
}

ConfigRet cm_get_device_interface_list(const Guid& interface_class, wchar_t* buffer, std::uint32_t length) {
    std::vector<std::wstring> paths;
    const ConfigRet result = present_interfaces(interface_class, paths);
    if (result != cr_success) return result;
    if (length < list_length(paths)) return cr_buffer_small;
    for (const std::wstring& path : paths) {
        buffer = std::copy(path.begin(), path.end(), buffer);
        *buffer++ = L'\0';
    }
    *buffer = L'\0';
    return cr_success;
}

// A socket is always opened for reading and writing and may be opened any number of
// times, so the access, share, disposition and attribute flags have nothing to choose.
Handle create_file_w(const wchar_t* path, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {
    const auto narrow = path != nullptr ? posix::narrow_utf8(path) : std::nullopt;
    if (!narrow) return fail_open(EINVAL);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (narrow->size() >= sizeof address.sun_path) return fail_open(ENAMETOOLONG);
    std::memcpy(address.sun_path, narrow->c_str(), narrow->size() + 1);

    posix::UniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    if (!fd) return fail_open(errno);
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return fail_open(errno);
    auto* connection = new (std::nothrow) Connection(fd.get());
    if (connection == nullptr) return fail_open(ENOMEM);
    fd.release();
    return connection;
}

bool device_io_control(Handle handle, std::uint32_t code, const void* in, std::uint32_t in_length,
                       void* out, std::uint32_t out_length, std::uint32_t* returned) {
    if (handle == nullptr || handle == invalid_handle_value()) return fail(EBADF);
    auto& connection = *static_cast<Connection*>(handle);
    const std::lock_guard lock(connection.mutex);

    // Room for one byte more than a valid reply, so that a longer one shows. Made before
    // the request goes out: a reply must never be left behind for the next call.
    try {
        connection.reply.resize(wire::reply_header_size + std::size_t{out_length} + 1);
    } catch (const std::bad_alloc&) {
        return fail(ENOMEM);
    }

    std::uint8_t header[wire::request_header_size];
    wire::put_request_header(header, {code, out_length});
    iovec request[2] = {{header, sizeof header}, {const_cast<void*>(in), in_length}};
    msghdr message{};
    message.msg_iov = request;
    message.msg_iovlen = in_length != 0 ? 2 : 1;
    ssize_t sent;
    do sent = ::sendmsg(connection.fd.get(), &message, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    if (sent < 0) return fail(board_error(errno));

    iovec reply{connection.reply.data(), connection.reply.size()};
    message = {};
    message.msg_iov = &reply;
    message.msg_iovlen = 1;
    ssize_t received;
    do received = ::recvmsg(connection.fd.get(), &message, 0);
    while (received < 0 && errno == EINTR);
    if (received < 0) return fail(board_error(errno));
    if (received == 0 && peer_closed(connection.fd.get())) return fail(ENODEV);

    const auto size = static_cast<std::size_t>(received);
    if (size < wire::reply_header_size || size > wire::reply_header_size + out_length ||
        (message.msg_flags & MSG_TRUNC) != 0)
        return fail(EPROTO);
    const std::uint32_t result = wire::get_u32(connection.reply.data());
    if (result != wire::completed) return fail(static_cast<int>(result));
    const std::size_t output = size - wire::reply_header_size;
    if (output != 0) std::memcpy(out, connection.reply.data() + wire::reply_header_size, output);
    if (returned != nullptr) *returned = static_cast<std::uint32_t>(output);
    return true;
}

// close() releases a descriptor even when it reports an error, so there is nothing left
// that a second CloseHandle could close: every handle that was open is closed.
bool close_handle(Handle handle) {
    if (handle == nullptr || handle == invalid_handle_value()) return fail(EBADF);
    delete static_cast<Connection*>(handle);
    return true;
}

std::uint32_t get_last_error() { return last_error; }

// File names are bytes here, as the path holds them.
std::string narrow_file_name(const std::filesystem::path& path) { return path.string(); }

}  // namespace korvel::platform
