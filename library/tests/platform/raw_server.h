// A bare SOCK_SEQPACKET server for the stand-in's tests: it serves one connection at a
// time and answers each message with whatever its handler returns, byte for byte, so a
// test can send replies that no correct driver would.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

class RawServer {
public:
    // The reply to a request message, or nothing to close the connection instead.
    using Handler = std::function<std::optional<Bytes>(const Bytes& request)>;

    RawServer(std::filesystem::path path, Handler handler);
    ~RawServer();
    RawServer(const RawServer&) = delete;
    RawServer& operator=(const RawServer&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::vector<Bytes> requests() const;

private:
    void run();
    bool serve(int connection);

    std::filesystem::path path_;
    Handler handler_;
    int listener_ = -1;
    int stop_ = -1;
    mutable std::mutex mutex_;
    std::vector<Bytes> requests_;
    std::thread thread_;
};

// A reply message: the result word, then the output bytes.
Bytes reply(std::uint32_t result, const Bytes& output = {});
