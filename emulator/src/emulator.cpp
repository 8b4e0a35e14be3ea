/*
 * Keeps one emulator's boards, each a BoardServer listening on its own socket in the class folder,
 * in a list guarded by one mutex. Construction prepares the folders before any board is added.
 * add_board walks socket numbers upward from the last one used until listen_at succeeds, then
 * builds the server. remove_board takes a board out of the list under the lock and stops it
 * outside the lock. The destructor tells every server to unplug before it waits on any of them.
 */
#include "emulator.h"

#include "board_server.h"
#include "driver_requests.h"
#include "posix_folders.h"
#include "serving_folder.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <stdexcept>

#include <unistd.h>

namespace korvel::emulator {

struct Emulator::Impl {
    std::filesystem::path class_folder;
    mutable std::mutex mutex;
    std::vector<std::shared_ptr<BoardServer>> boards;  // in the order they were added
    std::uint64_t last_number = 0;

    // Zero-padded numbers keep the byte order of the names the order of adding.
    std::filesystem::path socket_path(std::uint64_t number) const {
        // "board-" plus at most 20 digits and the terminator need 27 bytes, so 32 always fit;
        // number 7 gives "board-0000000007".
        char name[32];
        std::snprintf(name, sizeof name, "board-%010llu", static_cast<unsigned long long>(number));
        return class_folder / name;
    }
};

// The parent is prepared first because prepare_serving_folder creates only the last level of a
// path.
Emulator::Emulator() : impl_(std::make_unique<Impl>()) {
    impl_->class_folder = platform::posix::class_folder(guid_devinterface_korvel);
    prepare_serving_folder(impl_->class_folder.parent_path());
    prepare_serving_folder(impl_->class_folder);
}

// Only the given folder is prepared here, so its parent must already exist.
Emulator::Emulator(std::filesystem::path class_folder) : impl_(std::make_unique<Impl>()) {
    impl_->class_folder = std::move(class_folder);
    prepare_serving_folder(impl_->class_folder);
}

Emulator::~Emulator() {
    const std::lock_guard lock(impl_->mutex);
    for (const auto& board : impl_->boards) board->unplug();
    for (const auto& board : impl_->boards) board->join();
}

std::shared_ptr<Board> Emulator::add_board(const BoardConfig& config) {
    const std::lock_guard lock(impl_->mutex);
    // A name that a live socket of another server holds is skipped, so that this
    // emulator's boards still list in the order they were added.
    for (std::uint64_t number = impl_->last_number + 1;; ++number) {
        std::filesystem::path path = impl_->socket_path(number);
        std::optional<UniqueFd> listener = listen_at(path);
        // An empty result means the name is taken, so the next number is tried.
        if (!listener) continue;
        std::shared_ptr<BoardServer> board;
        // If the server cannot be built, for example over a serial longer than 32 bytes, the
        // socket file listen_at created is removed and last_number stays, so the number is tried
        // again next time.
        try {
            board = std::make_shared<BoardServer>(config, path, std::move(*listener));
        } catch (...) {
            ::unlink(path.c_str());
            throw;
        }
        impl_->last_number = number;
        impl_->boards.push_back(board);
        return board;
    }
}

// Matching is by pointer, so a board that is unknown or already removed returns without effect.
void Emulator::remove_board(const std::shared_ptr<Board>& board) {
    std::shared_ptr<BoardServer> removed;
    {
        const std::lock_guard lock(impl_->mutex);
        auto& boards = impl_->boards;
        const auto it = std::find_if(boards.begin(), boards.end(),
                                     [&](const auto& candidate) { return candidate.get() == board.get(); });
        if (it == boards.end()) return;
        // Holding this reference keeps the server alive through join even if the caller drops
        // theirs; stopping it outside the lock keeps other calls from waiting on join.
        removed = *it;
        boards.erase(it);
    }
    removed->unplug();
    removed->join();
}

// A board that unplugged itself through a fault stays listed but is skipped here.
std::vector<std::shared_ptr<Board>> Emulator::boards() const {
    const std::lock_guard lock(impl_->mutex);
    std::vector<std::shared_ptr<Board>> present;
    for (const auto& board : impl_->boards)
        if (board->present()) present.push_back(board);
    return present;
}

const std::filesystem::path& Emulator::class_folder() const { return impl_->class_folder; }

}  // namespace korvel::emulator
