// The stand-in's CreateFileW, DeviceIoControl, CloseHandle and GetLastError against a bare
// server that answers with any bytes a test chooses.
#include "platform.h"
#include "raw_server.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;
namespace platform = korvel::platform;

namespace {

// TMPDIR points into this process's private folder, so socket names cannot collide with another
// test's.
fs::path socket_path(const char* name = "board") { return fs::path(std::getenv("TMPDIR")) / name; }

platform::Handle open(const fs::path& path) {
    return platform::create_file_w(path.wstring().c_str(), platform::generic_read | platform::generic_write,
                                   platform::file_share_read | platform::file_share_write, platform::open_existing,
                                   platform::file_attribute_normal);
}

struct Call {
    bool ok;
    std::uint32_t error;
    std::uint32_t returned;
};

Call call(platform::Handle handle, std::uint32_t code, const Bytes& in, Bytes& out) {
    // 0xDEAD shows whether the call wrote returned.
    std::uint32_t returned = 0xDEAD;
    const bool ok = platform::device_io_control(handle, code, in.empty() ? nullptr : in.data(),
                                                static_cast<std::uint32_t>(in.size()), out.data(),
                                                static_cast<std::uint32_t>(out.size()), &returned);
    // The last error is read at once, on the calling thread, before another platform call can
    // replace it.
    return {ok, ok ? 0 : platform::get_last_error(), returned};
}

// Answers every request with a completed reply that echoes its input.
std::optional<Bytes> echo(const Bytes& request) { return reply(0, Bytes(request.begin() + 8, request.end())); }

class Transport : public ::testing::Test {
protected:
    void TearDown() override {
        // Only a handle stored by connect() is closed here; tests that call open() directly close
        // their own handle.
        if (handle_ != nullptr) EXPECT_TRUE(platform::close_handle(handle_));
    }
    platform::Handle connect(const RawServer& server) {
        handle_ = open(server.path());
        EXPECT_NE(handle_, platform::invalid_handle_value());
        return handle_;
    }
    platform::Handle handle_ = nullptr;
};

}  // namespace

// The handler reads request[4], the low byte of the offered output length, so it fills exactly the
// 20 bytes that were offered.
TEST_F(Transport, OneCallIsOneRequestAndOneReplyMessage) {
    // Fills all the output that the request offers.
    RawServer server(socket_path(), [](const Bytes& request) { return reply(0, Bytes(request[4], 0xAB)); });
    const auto handle = connect(server);
    const Bytes in = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    Bytes out(20, 0);
    const Call result = call(handle, 0x222038, in, out);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.returned, 20u);
    EXPECT_EQ(out, Bytes(20, 0xAB));

    Bytes no_output;
    ASSERT_TRUE(call(handle, 0x222008, {}, no_output).ok);
    // A request is the control code and the offered output length as little-endian 32-bit words,
    // followed by the input: 0x222038 becomes 38 20 22 00, and 20 offered bytes become 20 0 0 0.
    const Bytes first = {0x38, 0x20, 0x22, 0x00, 20, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // A call with no input and no output still sends the full 8-byte header.
    const Bytes second = {0x08, 0x20, 0x22, 0x00, 0, 0, 0, 0};
    EXPECT_EQ(server.requests(), (std::vector<Bytes>{first, second}));
}

TEST_F(Transport, RepliesAreCheckedBeforeAnythingIsCopied) {
    constexpr std::uint32_t offered = 8;
    struct Case {
        const char* name;
        Bytes reply;
        bool ok;
        std::uint32_t error;
        std::uint32_t returned;
        Bytes out;
    };
    const Bytes untouched(offered, 0xEE);
    // Replies longer than the offered output, or shorter than the result word, fail with EPROTO
    // and copy nothing. A non-zero result word becomes the error and any bytes after it are
    // dropped. A shorter output is copied to the front, and returned counts only those bytes.
    const Case cases[] = {
        {"empty", {}, false, EPROTO, 0, untouched},
        {"shorter than the result word", {0, 0, 0}, false, EPROTO, 0, untouched},
        {"one byte more than offered", reply(0, Bytes(offered + 1, 7)), false, EPROTO, 0, untouched},
        {"all that was offered", reply(0, Bytes(offered, 7)), true, 0, offered, Bytes(offered, 7)},
        {"less than offered", reply(0, {1, 2, 3}), true, 0, 3, {1, 2, 3, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
        {"only the result word", reply(0), true, 0, 0, untouched},
        {"an errno", reply(ENOTTY), false, ENOTTY, 0, untouched},
        {"an errno with bytes", reply(EINVAL, Bytes(4, 7)), false, EINVAL, 0, untouched},
    };
    // The first request of each pair gets the case's reply, the second an echo: the
    // connection stays in step after any reply.
    std::size_t next = 0;
    RawServer server(socket_path(), [&](const Bytes& request) {
        // request[0] is the low byte of the control code, so it tells code 0x01 from code 0x02.
        return request[0] == 0x01 ? std::optional<Bytes>(cases[next].reply) : echo(request);
    });
    const auto handle = connect(server);
    // The server thread reads next inside the handler. Each call waits for its reply, so next
    // cannot move while a reply is being chosen.
    for (; next < std::size(cases); ++next) {
        const Case& c = cases[next];
        SCOPED_TRACE(c.name);
        Bytes out = untouched;
        const Call result = call(handle, 0x01, {}, out);
        EXPECT_EQ(result.ok, c.ok);
        EXPECT_EQ(result.error, c.error);
        // returned is not compared when the call fails.
        if (c.ok) EXPECT_EQ(result.returned, c.returned);
        EXPECT_EQ(out, c.out);

        Bytes echoed(2);
        const Call after = call(handle, 0x02, {9, 8}, echoed);
        EXPECT_TRUE(after.ok);
        EXPECT_EQ(echoed, (Bytes{9, 8}));
    }
}

TEST_F(Transport, BoardGoneMidSessionIsEnodev) {
    struct Case {
        const char* name;
        std::size_t replies_before_closing;
    };
    // With 0 replies the server closes on the first request; with 1 it echoes one call, then
    // closes on the next.
    for (const Case c : {Case{"closed on the request", 0}, Case{"closed after a reply", 1}}) {
        SCOPED_TRACE(c.name);
        std::size_t answered = 0;
        RawServer server(socket_path(), [&](const Bytes& request) {
            return answered++ < c.replies_before_closing ? echo(request) : std::nullopt;
        });
        const auto handle = open(server.path());
        ASSERT_NE(handle, platform::invalid_handle_value());
        Bytes out(4, 0xEE);
        for (std::size_t i = 0; i < c.replies_before_closing; ++i) ASSERT_TRUE(call(handle, 1, {1, 2, 3, 4}, out).ok);
        // The first call finds the connection closed under it; the later ones find it gone.
        for (int i = 0; i < 3; ++i) {
            const Call result = call(handle, 1, {5, 6, 7, 8}, out);
            EXPECT_FALSE(result.ok);
            // ENODEV comes both when the close happens during a call and on every call after it.
            EXPECT_EQ(result.error, static_cast<std::uint32_t>(ENODEV));
        }
        EXPECT_TRUE(platform::close_handle(handle));
    }
}

TEST_F(Transport, TwoThreadsOnOneHandleEachGetTheirOwnReply) {
    RawServer server(socket_path(), echo);
    const auto handle = connect(server);
    const auto exchange = [handle](std::uint8_t fill, std::size_t size) {
        const Bytes in(size, fill);
        // Each thread runs 2000 rounds with its own size and fill byte, so a reply that reaches
        // the wrong thread shows up as a wrong length or wrong content.
        for (int i = 0; i < 2000; ++i) {
            Bytes out(size, 0);
            const Call result = call(handle, 1, in, out);
            if (!result.ok || result.returned != size || out != in) {
                ADD_FAILURE() << "thread " << int{fill} << " got another reply in round " << i;
                return;
            }
        }
    };
    std::thread first(exchange, std::uint8_t{0xA1}, 12);
    std::thread second(exchange, std::uint8_t{0xB2}, 40);
    first.join();
    second.join();
}

TEST(Open, FailsWithTheErrnoOfTheConnect) {
    const fs::path listening_nowhere = socket_path("abandoned");
    {
        // The server's destructor unlinks its socket file, so binding the same path below leaves a
        // socket file with no listener.
        RawServer server(listening_nowhere, echo);
    }
    // A socket file that nobody serves any more.
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    listening_nowhere.native().copy(address.sun_path, listening_nowhere.native().size());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);

    struct Case {
        const char* name;
        fs::path path;
        int error;
    };
    // ENOENT where there is no file, ECONNREFUSED where nobody listens, and ENAMETOOLONG for a
    // 201-byte path that sun_path cannot hold.
    const Case cases[] = {
        {"vanished", socket_path("vanished"), ENOENT},
        {"abandoned", listening_nowhere, ECONNREFUSED},
        {"too long for a socket", fs::path("/") / std::string(200, 'x'), ENAMETOOLONG},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(open(c.path), platform::invalid_handle_value()) << c.name;
        EXPECT_EQ(platform::get_last_error(), static_cast<std::uint32_t>(c.error)) << c.name;
    }
}

TEST(LastError, BelongsToTheCallingThread) {
    EXPECT_EQ(open(socket_path("vanished")), platform::invalid_handle_value());
    std::thread([] {
        // Closing the invalid handle fails with EBADF, and this thread's last error holds it.
        EXPECT_EQ(platform::close_handle(platform::invalid_handle_value()), false);
        EXPECT_EQ(platform::get_last_error(), static_cast<std::uint32_t>(EBADF));
    }).join();
    // The other thread's EBADF did not overwrite this thread's ENOENT.
    EXPECT_EQ(platform::get_last_error(), static_cast<std::uint32_t>(ENOENT));
}
