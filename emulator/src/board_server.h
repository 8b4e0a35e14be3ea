// One plugged-in board: its socket in the class folder, a thread that accepts
// connections and one thread per connection that answers its requests from the board's
// model. Unplugging wakes every thread, and each closes its own socket on the way out.
#pragma once

#include "board_model.h"
#include "emulator.h"
#include "unique_fd.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <list>
#include <mutex>
#include <optional>
#include <thread>

namespace korvel::emulator {

using platform::posix::UniqueFd;

// A listening socket at `path`, or nothing when a live socket is there already. A socket
// left there by a server that is gone is replaced.
std::optional<UniqueFd> listen_at(const std::filesystem::path& path);

class BoardServer final : public Board {
public:
    BoardServer(const BoardConfig& config, std::filesystem::path socket_path, UniqueFd listener);
    ~BoardServer() override;
    BoardServer(const BoardServer&) = delete;
    BoardServer& operator=(const BoardServer&) = delete;

    BoardState state() const override;
    void modify(const std::function<void(BoardState&)>& change) override;
    Faults faults() const override;
    void set_faults(Faults faults) override;
    const std::filesystem::path& socket_path() const override;
    bool present() const override;

    // Removes the socket and tells every thread to stop; returns at once, so a
    // connection's own thread may call it. Later calls do nothing.
    void unplug();
    // Waits for the threads that unplug() stopped; never from one of them.
    void join();

private:
    struct Session {
        UniqueFd fd;
        std::thread thread;
        std::atomic<bool> finished{false};
    };

    void accept_connections();
    void start_session(UniqueFd fd);
    void join_finished_sessions();
    void serve(Session& session);
    bool unplugged_within(std::chrono::milliseconds wait) const;

    BoardModel model_;
    const std::filesystem::path socket_path_;
    UniqueFd listener_;
    UniqueFd wake_;  // readable from the moment the board is unplugged
    std::atomic<bool> present_{true};
    std::mutex sessions_mutex_;
    std::list<Session> sessions_;
    std::thread acceptor_;
};

}  // namespace korvel::emulator
