// One board as its driver sees it: the state behind every connection to the board, the
// answers to the 18 requests, the firmware-update machine and the faults it is told to
// produce. Knows nothing of sockets; every member may be called from any thread.
#pragma once

#include "emulator.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <vector>

namespace korvel::emulator {

// The update status with which a prepared board awaits the image.
inline constexpr kr_update_status_t update_status_ready = 2;

struct Reply {
    std::vector<std::uint8_t> message;  // the whole reply message
    bool unplug = false;                // the board goes once this reply is sent
};

class BoardModel {
public:
    explicit BoardModel(const BoardConfig& config);

    BoardState state() const;
    void modify(const std::function<void(BoardState&)>& change);
    Faults faults() const;
    void set_faults(Faults faults);
    std::chrono::milliseconds delay() const;

    // The reply to one request message; `reply` is reused from call to call.
    void answer(std::span<const std::uint8_t> request, Reply& reply);

private:
    std::int32_t perform(std::uint32_t request, std::span<const std::uint8_t> input,
                         std::span<std::uint8_t> payload);
    std::vector<kr_update_chunk_t> written_chunks() const;
    kr_update_status_t poll_update();
    std::int32_t write_chunk(std::span<const std::uint8_t> input);
    std::int32_t complete_update();

    const std::chrono::milliseconds prepare_time_;
    const unsigned busy_polls_;

    mutable std::mutex mutex_;
    BoardState state_;
    Faults faults_;
    std::chrono::steady_clock::time_point update_started_{};
    unsigned busy_polls_seen_ = 0;
    std::uint64_t answered_ = 0;  // since the faults were set
    std::uint64_t chunks_ = 0;    // written since the faults were set
    // The chunks written since the last reset: their lengths, one after the other from
    // offset 0, and their bytes, those before the last completion in the image and the
    // rest here.
    std::vector<std::uint32_t> chunk_lengths_;
    std::uint64_t received_ = 0;  // their lengths' sum
    std::vector<std::uint8_t> incoming_;
};

}  // namespace korvel::emulator
