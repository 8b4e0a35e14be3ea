// One plugged-in board: its socket in the class folder, a thread that accepts
// connections and one thread per connection that answers its requests from the board's
// model. Unplugging shuts every connection down, which ends its thread whatever its client
// does; each thread closes its own socket on the way out.
#pragma once

#include "board_model.h"
#include "emulator.h"
#include "unique_fd.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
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

    // Removes the socket and stops every thread: the connections are shut down, so that no
    // client can hold its thread. Returns at once, so a connection's own thread may call
    // it. Later calls do nothing.
    void unplug();
    // Waits for the threads that unplug() stopped; never from one of them.
    void join();

private:
    struct Session {
        UniqueFd fd;  // closed, under sessions_mutex_, by the session's thread
        std::thread thread;
        bool finished = false;
    };

    void accept_connections();
    void start_session(UniqueFd fd);
    void join_finished_sessions();
    void serve(Session& session);
    void end_session(Session& session);
    void wake_acceptor();
    bool unplugged_within(std::chrono::milliseconds wait);

    BoardModel model_;
    const std::filesystem::path socket_path_;
    UniqueFd listener_;
    UniqueFd wake_;  // readable once the board is unplugged or a session has ended
    std::atomic<bool> present_{true};
    std::mutex unplug_mutex_;
    std::condition_variable unplugged_;
    std::mutex sessions_mutex_;
    std::list<Session> sessions_;
    std::thread acceptor_;
};

}  // namespace korvel::emulator
