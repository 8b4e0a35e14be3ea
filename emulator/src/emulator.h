// korvel-emulator as a library: plays the board driver behind one socket per board in
// the class folder that the library's Linux stand-in lists. Tests use it in-process and
// hold each board's state and faults; the korvel-emulator program wraps it.
#pragma once

#include <korvel.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvel::emulator {

struct Version {
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t patch = 0;
    std::string text;  // at most 32 bytes
};

struct BoardConfig {
    Version driver_version{1, 4, 0, "1.4.0"};
    Version firmware_version{2, 1, 0, "2.1.0"};
    std::string serial = "KRV-000001";             // at most 32 bytes
    std::chrono::milliseconds prepare_time{0};      // a started update stays busy at least this long
    unsigned busy_polls = 0;                        // ... and for at least this many status polls
};

// The request numbers a board remembers, the most recent last: enough for any test that
// reads them, and a board left running does not grow with every request.
inline constexpr std::size_t request_log_length = 4096;

// Connections one board serves at a time. One beyond them is closed as soon as it is
// accepted, so its first request fails as with a board that has gone (ENODEV).
inline constexpr std::size_t connections_per_board = 256;

// Everything a board holds. state() hands out a copy.
struct BoardState {
    kr_version_t driver_version{};
    kr_version_t firmware_version{};
    std::array<char, 32> serial{};
    std::uint32_t id_led_state = 0;
    std::uint32_t trigger_polarity = 0;
    std::uint32_t trigger_status = 0;
    std::array<std::uint8_t, 16> clock{};  // the record byte for byte, alignment gap included;
                                           // a board starts on its PLL at 100 MHz
    std::array<std::uint8_t, 0x400> ad9516_registers{};

    // Firmware update machine: idle, busy once started, then 2 (ready) until completed.
    kr_update_status_t update_status = KR_UPDATE_STATUS_IDLE;
    kr_rc_t update_error = 0;
    // As received since the last reset, the bytes after each chunk's length zero. The
    // board holds their bytes once, as the image they make up; a copy is made only here.
    std::vector<kr_update_chunk_t> chunks;
    std::vector<std::uint8_t> image;  // the last image completed
    unsigned updates_completed = 0;

    std::vector<std::uint32_t> requests;  // the last request numbers received, in order
};

enum class UpdateFault {
    none,
    stay_busy,  // never leaves busy after start
    go_idle,    // reports idle after start
    fail,       // reports failed with Faults::update_error after start
};

struct Faults {
    std::map<std::uint32_t, std::int32_t> status_word;  // request -> non-zero status answered
    std::map<std::uint32_t, int> system_error;          // request -> errno the call fails with
    std::map<std::uint32_t, std::uint32_t> reply_bytes; // request -> output bytes sent (status included)
    UpdateFault update = UpdateFault::none;
    kr_rc_t update_error = 0;
    // Both counted from set_faults().
    std::optional<std::uint64_t> remove_after_requests;  // unplug once this many were answered
    std::optional<std::uint64_t> remove_after_chunks;    // unplug once this many chunks were written
    std::chrono::milliseconds delay{0};                  // before every answer
};

class Board {
public:
    virtual ~Board() = default;
    virtual BoardState state() const = 0;
    virtual void modify(const std::function<void(BoardState&)>& change) = 0;
    virtual Faults faults() const = 0;
    virtual void set_faults(Faults faults) = 0;
    virtual const std::filesystem::path& socket_path() const = 0;
    virtual bool present() const = 0;
};

class Emulator {
public:
    // Serves in the class folder the library lists ($XDG_RUNTIME_DIR/korvel/{GUID}, or
    // /tmp/korvel-<uid>/{GUID}); creates missing folders with mode 0700 and throws
    // std::runtime_error for folders it must not serve into.
    Emulator();
    explicit Emulator(std::filesystem::path class_folder);
    ~Emulator();  // stops serving and removes its sockets
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    // Plugs in a board. Sockets are named so that boards list in the order they were added.
    // Throws std::invalid_argument for a version text or serial longer than 32 bytes.
    std::shared_ptr<Board> add_board(const BoardConfig& config = {});
    // Unplugs a board: its socket goes, and open connections to it are closed.
    void remove_board(const std::shared_ptr<Board>& board);
    // The boards present, in the order they were added.
    std::vector<std::shared_ptr<Board>> boards() const;
    const std::filesystem::path& class_folder() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace korvel::emulator
