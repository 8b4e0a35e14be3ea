// The update worker against the real library and an emulated board.
#include "firmware_update.h"

#include "before_open.h"
#include "board_access.h"
#include "board_requests.h"
#include "fake_sink.h"
#include "scratch_folder.h"
#include "update_handlers.h"
#include "write_lease.h"

#include <emulator.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>

namespace {

using korvel::emulator::BoardConfig;
using korvel::emulator::Emulator;
using korvel::emulator::Faults;
using korvel::emulator::UpdateFault;

// Byte i is i*7+1 cut to 8 bits, so neighbouring bytes differ and a misplaced chunk shows. For
// example, byte 36 is 253 and byte 37 is 260, which wraps to 4.
std::vector<std::uint8_t> image_of(std::size_t size) {
    std::vector<std::uint8_t> image(size);
    for (std::size_t i = 0; i < size; ++i) image[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return image;
}

std::ptrdiff_t count_of(const std::vector<std::uint32_t>& requests, std::uint32_t request) {
    return std::count(requests.begin(), requests.end(), request);
}

class FirmwareUpdate : public testing::Test {
protected:
    // Each call makes a FakeSink over the shared posted record. Posts from several updates
    // therefore pile up unless a test replaces posted.
    kr::Result<> update(const std::filesystem::path& path, std::uint64_t index = 0) {
        FakeSink sink(posted);
        return update_firmware(path, index, sink);
    }

    // The outcome's text, "success" for none. An update that still waits after 5 s fails
    // the test; `release` then lets it go on.
    std::string outcome_within_5s(const std::filesystem::path& path, const std::function<void()>& release) {
        // The update runs on another thread so that a blocked open cannot hang the test. The
        // lambda captures by reference, which holds only because get below always waits for it to
        // finish.
        auto outcome = std::async(std::launch::async, [&] { return update(path); });
        if (outcome.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            ADD_FAILURE() << "the update still waited after 5 s";
            // After release the update can go on, and get still collects whatever it ends with.
            release();
        }
        const auto ended = outcome.get();
        return ended ? std::string("success") : ended.error().to_string();
    }

    std::filesystem::path write_file(const std::vector<std::uint8_t>& bytes, const char* name = "image.bin") {
        return files.write(name, bytes);
    }

    ScratchFolder files;
    Emulator emulator;
    std::shared_ptr<PostedCommands> posted = std::make_shared<PostedCommands>();
};

// Each chunk holds at most 1024 bytes. Progress posts 0.0 first, then bytes sent over size after
// each chunk. For 1025 bytes that gives chunks (0,1024) and (1024,1) and progress 0, 1024/1025, 1.
// A 0-byte image sends no chunk, posts only 0.0, and still completes.
TEST_F(FirmwareUpdate, SendsTheImageInChunksOf1024Bytes) {
    struct Row {
        std::size_t size;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> chunks;  // offset, length
        std::vector<double> progress;
    };
    const Row rows[] = {
        {0, {}, {0.0}},
        {1024, {{0, 1024}}, {0.0, 1.0}},
        {1025, {{0, 1024}, {1024, 1}}, {0.0, 1024.0 / 1025.0, 1.0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.size);
        // A new record for each row, so progress holds only this row's posts.
        posted = std::make_shared<PostedCommands>();
        // Each row adds a board and removes it at the end, so index 0 names this row's board.
        auto board = emulator.add_board();
        const auto image = image_of(row.size);

        ASSERT_TRUE(update(write_file(image)).has_value());
        EXPECT_EQ(posted->progress(), row.progress);
        const auto state = board->state();
        ASSERT_EQ(state.chunks.size(), row.chunks.size());
        for (std::size_t i = 0; i < row.chunks.size(); ++i) {
            const kr_update_chunk_t& chunk = state.chunks[i];
            EXPECT_EQ(chunk.offset, row.chunks[i].first);
            EXPECT_EQ(chunk.length, row.chunks[i].second);
            EXPECT_TRUE(std::equal(chunk.data, chunk.data + chunk.length, image.begin() + chunk.offset));
            // Bytes past length in the fixed chunk buffer must be zero, so nothing from outside
            // the image is sent.
            EXPECT_TRUE(std::all_of(chunk.data + chunk.length, std::end(chunk.data), [](auto b) { return b == 0; }));
        }
        EXPECT_EQ(state.image, image);
        EXPECT_EQ(state.updates_completed, 1u);
        EXPECT_EQ(count_of(state.requests, request::update_complete), 1);
        emulator.remove_board(board);
    }
}

// busy_polls 2 makes the first two status polls busy. A third poll follows, then one write for the
// 10 bytes, then complete.
TEST_F(FirmwareUpdate, PollsWhileBusyThenWrites) {
    BoardConfig config;
    config.busy_polls = 2;
    auto board = emulator.add_board(config);
    ASSERT_TRUE(update(write_file(image_of(10))).has_value());
    const std::vector<std::uint32_t> expected = {request::update_reset,      request::update_start_async,
                                                 request::update_get_status, request::update_get_status,
                                                 request::update_get_status, request::update_write,
                                                 request::update_complete};
    EXPECT_EQ(board->state().requests, expected);
}

// An idle status is refused with code -5 and a text of its own. A failed status carries the
// board's error, -9. Either way the worker stops at that first poll, before any chunk.
TEST_F(FirmwareUpdate, StatusesThatEndTheUpdate) {
    struct Row {
        UpdateFault fault;
        kr_rc_t board_error;
        const char* text;
        kr_rc_t code;
    };
    const Row rows[] = {
        {UpdateFault::go_idle, 0, "Invalid 'idle' update status", -5},
        {UpdateFault::fail, -9, "Update status is failed", -9},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        auto board = emulator.add_board();
        Faults faults;
        faults.update = row.fault;
        faults.update_error = row.board_error;
        board->set_faults(faults);

        auto outcome = update(write_file(image_of(100)));
        ASSERT_FALSE(outcome.has_value());
        EXPECT_EQ(outcome.error().to_string(), row.text);
        EXPECT_EQ(std::get<kr::KrError>(outcome.error().cause()).code, row.code);
        const auto state = board->state();
        EXPECT_TRUE(state.chunks.empty());
        EXPECT_EQ(count_of(state.requests, request::update_get_status), 1) << "no further poll";
        EXPECT_EQ(state.requests.back(), request::update_get_status);
        emulator.remove_board(board);
    }
}

// No board is added. Progress 0.0 is posted before the board is touched, and the library then
// fails with invalid_device.
TEST_F(FirmwareUpdate, VanishedBoardFailsAfterTheFirstProgress) {
    auto outcome = update(write_file(image_of(100)));
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(outcome.error().to_string(), "Korvel library error. Code invalid_device");
    EXPECT_EQ(posted->progress(), std::vector<double>{0.0});
}

// The board disappears after one chunk. 3000 bytes would need three chunks, but only the first
// arrives, and progress stops at 1024/3000.
TEST_F(FirmwareUpdate, BoardGoneDuringTheWritesStopsThem) {
    auto board = emulator.add_board();
    Faults faults;
    faults.remove_after_chunks = 1;
    board->set_faults(faults);
    auto outcome = update(write_file(image_of(3000)));
    ASSERT_FALSE(outcome.has_value());
    EXPECT_NE(std::get_if<kr::KrError>(&outcome.error().cause()), nullptr);
    EXPECT_EQ(board->state().chunks.size(), 1u);
    EXPECT_EQ(posted->progress(), (std::vector<double>{0.0, 1024.0 / 3000.0}));
}

// Every file failure in this test must come before any post or board request, as the last two
// checks confirm.
TEST_F(FirmwareUpdate, FileFailuresComeBeforeTheBoard) {
    auto board = emulator.add_board();
    auto missing = update(files / "no such image");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().to_string(), "No such file or directory (os error 2)");

    // Sparse, so the test writes nothing of it.
    const auto huge = files / "huge.bin";
    std::ofstream(huge).close();
    // A file of 2^31 bytes must be refused as ImageTooLarge. resize_file gives it that size
    // without writing data.
    std::filesystem::resize_file(huge, std::uint64_t{1} << 31);
    auto too_large = update(huge);
    ASSERT_FALSE(too_large.has_value());
    EXPECT_NE(std::get_if<kr::ImageTooLarge>(&too_large.error().cause()), nullptr);

    // None of these is an image, whether the chosen path names it or it takes the place of
    // a regular image just as that is opened; a FIFO with no writer must not hold the update.
    const auto folder = files / "image folder";
    std::filesystem::create_directory(folder);
    const auto fifo = files / "image fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::filesystem::path path;
        const char* text;
    } not_regular[] = {
        {folder, "Is a directory (os error 21)"},
        {fifo, "Operation not supported (os error 95)"},
        {"/dev/zero", "Operation not supported (os error 95)"},
    };
    // Each path that is not a regular file is tried twice: named directly, and put in a regular
    // file's place by a symlink just before the worker opens it.
    for (const auto& row : not_regular) {
        SCOPED_TRACE(row.path);
        // A writer that comes and goes lets a blocked open of the FIFO return.
        const auto let_a_writer_come = [&] {
            // O_RDWR with O_NONBLOCK opens a FIFO without waiting for a reader, and closing it
            // gives a blocked opener its writer. For the other paths a failed open is ignored.
            const int writer = ::open(row.path.c_str(), O_RDWR | O_NONBLOCK);
            if (writer >= 0) ::close(writer);
        };
        {
            // Named by the path, it is not even opened: opening a device can act on it.
            const OpenedPaths opened;
            // OpenedPaths records the paths opened while it lives. The named path must not be
            // among them.
            EXPECT_EQ(outcome_within_5s(row.path, let_a_writer_come), row.text);
            EXPECT_EQ(std::ranges::count(opened.paths(), row.path.string()), 0) << "it was opened";
        }

        const auto swapped = write_file(image_of(10), "swapped.bin");
        // before_next_open runs the swap right before the worker's open of swapped, so the symlink
        // replaces the regular file that was chosen.
        before_next_open(swapped, [&] {
            std::filesystem::remove(swapped);
            std::filesystem::create_symlink(row.path, swapped);
        });
        EXPECT_EQ(outcome_within_5s(swapped, let_a_writer_come), row.text) << "put in the image's place at the open";
        std::filesystem::remove(swapped);
    }

    EXPECT_TRUE(posted->taken().empty());
    EXPECT_TRUE(board->state().requests.empty());
}

// Another program holds a write lease on the image, as a Samba or NFS server does for its
// client: the open waits until the kernel has asked the holder to let go and it has.
TEST_F(FirmwareUpdate, AnImageUnderAnotherProgramsLeaseIsSentWholeOnceItIsLetGo) {
    // With the lease held, the open waits until the holder lets go. The full image then arrives as
    // 3000 bytes in three chunks.
    auto board = emulator.add_board();
    const auto image = image_of(3000);
    const auto path = write_file(image);
    WriteLease lease(path);
    ASSERT_EQ(lease.next_line(), "leased");

    // If the update still waits at 5 s, end kills the holder, which releases the lease.
    EXPECT_EQ(outcome_within_5s(path, [&] { lease.end(); }), "success");
    EXPECT_EQ(lease.next_line(), "released");
    EXPECT_EQ(board->state().image, image);
    EXPECT_EQ(posted->progress(), (std::vector<double>{0.0, 1024.0 / 3000.0, 2048.0 / 3000.0, 1.0}));
}

// The file is resized at the first progress post, after it was opened and before the
// first chunk is read.
TEST_F(FirmwareUpdate, AFileThatChangesSizeFailsWithoutTheCompleteRequest) {
    // Each row gives the size at start, the size after the first post, and the chunk bytes the
    // board received. 20480 to 5000 sends all 5000 bytes now present. 2048 to 3000 sends the 2048
    // known at the start. 1500 to 2000 sends only the first 1024-byte chunk.
    struct Row {
        std::uint64_t size_at_start;
        std::uint64_t size_now;
        std::size_t bytes_sent;
    };
    const Row rows[] = {
        {20480, 5000, 5000},
        {2048, 3000, 2048},
        {1500, 2000, 1024},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.size_now);
        auto board = emulator.add_board();
        const auto path = write_file(image_of(row.size_at_start));
        // on_submit runs at every post. Only the first call changes the size; later ones set the
        // same value again.
        posted->on_submit = [&] { std::filesystem::resize_file(path, row.size_now); };

        auto outcome = update(path);
        ASSERT_FALSE(outcome.has_value());
        EXPECT_EQ(outcome.error().to_string(), "The firmware image changed size during the update: " +
                                                   std::to_string(row.size_at_start) + " bytes when it started, " +
                                                   std::to_string(row.size_now) + " bytes now");
        const auto state = board->state();
        std::size_t sent = 0;
        for (const kr_update_chunk_t& chunk : state.chunks) sent += chunk.length;
        EXPECT_EQ(sent, row.bytes_sent);
        EXPECT_EQ(count_of(state.requests, request::update_complete), 0);
        // Even when the file grew, progress never passes 1.
        EXPECT_LE(posted->progress().back(), 1.0);
        emulator.remove_board(board);
    }
}

// Another program puts a new image in the chosen file's place as the worker opens it:
// the board gets the file that was opened, whole.
TEST_F(FirmwareUpdate, TheImageIsTheFileThatWasOpened) {
    // The replacement is larger (5000) in one pass and smaller (1500) in the other. In both the
    // board must get the replacement's bytes and length.
    for (const std::size_t replacement_size : {5000u, 1500u}) {
        SCOPED_TRACE(replacement_size);
        posted = std::make_shared<PostedCommands>();
        auto board = emulator.add_board();
        const auto path = write_file(image_of(3000));
        std::vector<std::uint8_t> replacement = image_of(replacement_size);
        std::reverse(replacement.begin(), replacement.end());
        before_next_open(path, [&] {
            // rename replaces path in one step, so the worker's open sees either the old file or
            // the new one.
            std::filesystem::rename(write_file(replacement, "replacement.bin"), path);
        });

        auto outcome = update(path);
        ASSERT_TRUE(outcome.has_value()) << outcome.error().to_string();
        EXPECT_EQ(board->state().image, replacement);
        EXPECT_EQ(posted->progress().back(), 1.0);
        emulator.remove_board(board);
    }
}

// With limit 0 the first post, progress 0.0, is refused and the board is never opened. With limit
// 1 that post passes, one write follows, and the next post fails before complete.
TEST_F(FirmwareUpdate, ClosedWindowStopsTheUpdate) {
    auto board = emulator.add_board();
    posted->accepted_limit = 0;
    auto first = update(write_file(image_of(10)));
    ASSERT_FALSE(first.has_value());
    EXPECT_EQ(first.error().to_string(), "Window missing for external event");
    EXPECT_TRUE(board->state().requests.empty()) << "the board is never opened";

    posted->accepted_limit = 1;
    auto later = update(write_file(image_of(10)));
    ASSERT_FALSE(later.has_value());
    EXPECT_EQ(later.error().to_string(), "Window missing for external event");
    EXPECT_EQ(count_of(board->state().requests, request::update_write), 1);
    EXPECT_EQ(count_of(board->state().requests, request::update_complete), 0);
}

// A 5-byte image gives three posts: progress 0.0, progress 1.0, and the FW_UPDATE_COMPLETE
// command. take() on that command yields the stored result.
TEST_F(FirmwareUpdate, WorkerPostsTheOutcomeOrSaysItCouldNotUnlessTheWindowClosed) {
    emulator.add_board();
    firmware_update_thread(write_file(image_of(5)), 0, std::make_unique<FakeSink>(posted));
    const auto commands = posted->taken();
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands.back().selector, FW_UPDATE_COMPLETE);
    auto outcome = std::get<std::shared_ptr<UpdateOutcome>>(commands.back().payload)->take();
    ASSERT_TRUE(outcome.has_value());
    EXPECT_TRUE(outcome->has_value());

    // When even the outcome post is refused, the worker writes a message to stderr. It stays
    // silent if the refusal says the window closed.
    const std::pair<kr::SinkError, const char*> refusals[] = {
        {kr::SinkError{.closed = false}, "Could not submit command\n"},
        {kr::SinkError{.closed = true}, ""},
    };
    for (const auto& [refusal, message] : refusals) {
        SCOPED_TRACE(refusal.closed);
        posted = std::make_shared<PostedCommands>();
        posted->accepted_limit = 0;
        posted->refusal = refusal;
        testing::internal::CaptureStderr();
        firmware_update_thread(write_file(image_of(5)), 0, std::make_unique<FakeSink>(posted));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), message);
    }
}

// The whole road: the chosen file, the worker on a thread, its commands handled in order
// on this thread, and the fresh read of the board current_state shows.
TEST_F(FirmwareUpdate, ChosenFileUpdatesTheBoardTheWindowShows) {
    emulator.add_board();
    auto shown = emulator.add_board();
    KorvelAppData data = read_device_state(1);
    const std::string old_firmware = data.current_state.firmware_version;
    data.pending_state.device_index = 0;
    std::vector<std::thread> workers;
    // start_worker keeps the job's thread here so the test can join it before handling the posts.
    // The settle time is set to zero.
    const UpdateEnvironment environment{
        .sink = [this] { return std::make_unique<FakeSink>(posted); },
        .start_worker = [&](WorkerJob job) -> kr::Result<> {
            workers.emplace_back(std::move(job));
            return {};
        },
        .settle_time = std::chrono::milliseconds(0),
    };
    const auto image = image_of(2048);

    // Handling the chosen file marks data as updating and starts one worker.
    ASSERT_TRUE(on_command(data, OpenFileReply{write_file(image)}, environment));
    EXPECT_TRUE(is_updating(data));
    ASSERT_EQ(workers.size(), 1u);
    workers.front().join();

    std::vector<double> shown_progress;
    // The posts are handled in order after the worker has ended. 2048 bytes show progress 0, 0.5
    // and 1; then the completion ends the update and reads the board again.
    for (const Command& command : posted->taken()) {
        EXPECT_TRUE(on_command(data, command, environment));
        if (is_updating(data)) shown_progress.push_back(std::get<Updating>(data.update_state).progress);
    }
    EXPECT_EQ(shown_progress, (std::vector<double>{0.0, 0.5, 1.0}));
    EXPECT_FALSE(is_updating(data));
    EXPECT_EQ(error_text(data), "");
    EXPECT_EQ(shown->state().image, image);
    // The image went to board 1, the index in current_state, not to the pending 0. The read after
    // completion then replaces both states with board 1's values.
    EXPECT_EQ(data.current_state.device_index, 1u);
    EXPECT_EQ(data.pending_state.device_index, 1u) << "the data is a fresh read";
    EXPECT_NE(data.current_state.firmware_version, old_firmware) << "the data is read after the update";
}

}  // namespace
