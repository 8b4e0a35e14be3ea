// The emulated board's firmware-update machine: reset, start, busy, ready, the chunks in
// order, completion.
#include "board_client.h"
#include "board_model.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <numeric>

#include <malloc.h>
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' own allocator, which malloc statistics do not see; GCC ships no header.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

using korvel::Request;
using korvel::emulator::BoardConfig;
using korvel::emulator::UpdateFault;

namespace {

// The header treats any update status other than idle, busy or failed as ready; 2 is the value
// these tests expect.
constexpr std::int32_t ready = 2;

// Bytes that the process holds on its heap.
std::int64_t heap_in_use() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return static_cast<std::int64_t>(__sanitizer_get_current_allocated_bytes());
#else
    // uordblks counts bytes in allocated chunks and hblkhd counts bytes in mmap'd blocks. A large
    // buffer such as the 4 MiB image can land in the latter, so both are summed.
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<std::int64_t>(info.uordblks + info.hblkhd);
#endif
}

BoardConfig busy_twice() {
    BoardConfig config;
    // After a start, the board answers busy to two status polls before it reports ready.
    config.busy_polls = 2;
    return config;
}

class Update : public BoardTest {
protected:
    Update() : BoardTest(busy_twice()) {}

    void start_until_ready() {
        ASSERT_EQ(client.send(Request::update_reset).status, 0);
        ASSERT_EQ(client.send(Request::update_start_async).status, 0);
        // Exactly two busy answers, then ready, as busy_twice configures. A failed ASSERT here
        // leaves only this helper, not the calling test.
        for (int poll = 0; poll < 2; ++poll) ASSERT_EQ(update_status(client).first, KR_UPDATE_STATUS_BUSY);
        ASSERT_EQ(update_status(client).first, ready);
    }
};

}  // namespace

TEST_F(Update, AWholeUpdateRunsTheNewFirmware) {
    EXPECT_EQ(update_status(client), UpdateStatus(KR_UPDATE_STATUS_IDLE, 0));
    start_until_ready();
    Bytes image(2500);
    // The bytes run 1, 2, 3 and wrap at 256, so a chunk stored at the wrong offset shows up in the
    // image.
    std::iota(image.begin(), image.end(), std::uint8_t{1});
    for (std::uint32_t offset = 0; offset < image.size(); offset += 1024) {
        // 2500 bytes give chunks of 1024, 1024 and 452, so the board must record 3 chunks.
        const auto length = std::min<std::uint32_t>(1024, static_cast<std::uint32_t>(image.size()) - offset);
        ASSERT_EQ(client.send(Request::update_write, chunk(offset, length, image)).status, 0) << offset;
    }
    EXPECT_EQ(client.send(Request::update_complete).status, 0);

    const auto state = board->state();
    EXPECT_EQ(state.image, image);
    EXPECT_EQ(state.chunks.size(), 3u);
    EXPECT_EQ(state.updates_completed, 1u);
    // A first completed update runs 2.1.1, and the second completion below raises the patch to 2.
    kr_version_t runs{2, 1, 1, "2.1.1"};
    EXPECT_EQ(client.send(Request::get_firmware_version).payload, bytes_of(runs));
    EXPECT_EQ(update_status(client).first, KR_UPDATE_STATUS_IDLE);

    // A second update, of no bytes at all, moves on again.
    start_until_ready();
    EXPECT_EQ(client.send(Request::update_complete).status, 0);
    EXPECT_TRUE(board->state().image.empty());
    EXPECT_EQ(board->state().firmware_version.patch, 2u);
}

TEST_F(Update, ChunksMustComeInOrderAndOnlyWhenReady) {
    // Before any start, both a write and a completion are refused.
    EXPECT_EQ(client.send(Request::update_write, chunk(0, 10)).status, KR_RC_UPDATE_INVALID_STATUS);
    EXPECT_EQ(client.send(Request::update_complete).status, KR_RC_UPDATE_INVALID_STATUS);
    ASSERT_EQ(client.send(Request::update_start_async).status, 0);
    EXPECT_EQ(client.send(Request::update_write, chunk(0, 10)).status, KR_RC_UPDATE_INVALID_STATUS) << "busy";
    // The wrapper makes a fatal failure inside the helper stop this test too.
    ASSERT_NO_FATAL_FAILURE(start_until_ready());

    struct Case {
        const char* name;
        std::uint32_t offset, length;
        bool accepted;
    };
    // Traced: after the refusals, 0+10 is taken, so the next chunk must start at 10. 10+1024 is
    // taken, so the next must start at 1034, and 1034+1 ends the image at 1035 bytes. Refused
    // chunks do not move the expected offset.
    const Case cases[] = {
        {"not from the start", 1, 10, false}, {"no bytes", 0, 0, false},   {"more than 1024", 0, 1025, false},
        {"the first", 0, 10, true},           {"the first again", 0, 10, false}, {"a gap", 11, 10, false},
        {"the next", 10, 1024, true},          {"overlapping", 1000, 10, false},  {"the last", 1034, 1, true},
    };
    for (const Case& c : cases) {
        const std::int32_t status = client.send(Request::update_write, chunk(c.offset, c.length)).status;
        EXPECT_EQ(status == 0, c.accepted) << c.name;
    }
    EXPECT_EQ(board->state().chunks.size(), 3u);
    EXPECT_EQ(client.send(Request::update_complete).status, 0);
    EXPECT_EQ(board->state().image.size(), 1035u);
    // After completion the machine is idle again, so even the chunk that would follow in order is
    // refused.
    EXPECT_EQ(client.send(Request::update_write, chunk(1035, 1)).status, KR_RC_UPDATE_INVALID_STATUS)
        << "after completion";
}

TEST_F(Update, ResetEndsAnUpdateAndKeepsTheLastImage) {
    start_until_ready();
    ASSERT_EQ(client.send(Request::update_write, chunk(0, 5)).status, 0);
    ASSERT_EQ(client.send(Request::update_complete).status, 0);
    start_until_ready();
    ASSERT_EQ(client.send(Request::update_write, chunk(0, 7)).status, 0);
    // Reset drops the chunks of the unfinished update but keeps the 5-byte image of the completed
    // one.
    EXPECT_EQ(client.send(Request::update_reset).status, 0);
    EXPECT_EQ(update_status(client).first, KR_UPDATE_STATUS_IDLE);
    EXPECT_TRUE(board->state().chunks.empty());
    EXPECT_EQ(board->state().image.size(), 5u);
    // After reset there is no update left to complete.
    EXPECT_EQ(client.send(Request::update_complete).status, KR_RC_UPDATE_INVALID_STATUS);
}

TEST(UpdateMemory, TheBoardHoldsTheImageOnceWhileItIsWrittenAndAfter) {
    korvel::emulator::BoardModel model({});
    korvel::emulator::Reply reply;
    // The status word of the answer to `r`, or -1 when the call itself failed.
    const auto status = [&](Request r, const Bytes& input = {}) {
        Bytes message = request_message(r);
        std::copy(input.begin(), input.end(), message.begin() + korvel::wire::request_header_size);
        model.answer(message, reply);
        return reply.message.size() < 8 ? -1 : static_cast<std::int32_t>(korvel::wire::get_u32(reply.message.data() + 4));
    };
    ASSERT_EQ(status(Request::update_start_async), 0);
    // Only the call's status is checked here, not the update state it reports.
    ASSERT_EQ(status(Request::update_get_status), 0);

    // 4 MiB of 1024-byte chunks makes 4096 writes.
    constexpr std::int64_t image_size = 4 << 20;
    // Growth is measured from `before` after every chunk and after completion. The limit of the
    // image plus 1/16 (256 KiB) fails if the board ever holds a second full copy, which would come
    // to about 8 MiB.
    const std::int64_t before = heap_in_use();
    std::int64_t peak = 0;
    for (std::uint32_t offset = 0; offset < image_size; offset += 1024) {
        ASSERT_EQ(status(Request::update_write, chunk(offset, 1024)), 0) << offset;
        peak = std::max(peak, heap_in_use() - before);
    }
    ASSERT_EQ(status(Request::update_complete), 0);
    peak = std::max(peak, heap_in_use() - before);
    EXPECT_LE(peak, image_size + image_size / 16);
    EXPECT_EQ(model.state().image.size(), static_cast<std::size_t>(image_size));
}

TEST(UpdatePreparation, StaysBusyForThePreparationTime) {
    korvel::emulator::Emulator emulator;
    BoardConfig config;
    // The board stays busy for 30 ms after the start.
    config.prepare_time = std::chrono::milliseconds(30);
    const BoardClient client(emulator.add_board(config)->socket_path());
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(client.send(Request::update_start_async).status, 0);
    EXPECT_EQ(update_status(client).first, KR_UPDATE_STATUS_BUSY);
    // The loop polls until the status leaves busy; at least prepare_time must have passed by then.
    while (update_status(client).first == KR_UPDATE_STATUS_BUSY) {
    }
    EXPECT_GE(std::chrono::steady_clock::now() - started, config.prepare_time);
    EXPECT_EQ(update_status(client).first, ready);
}

TEST_F(Update, FaultsDecideHowAStartedUpdateEnds) {
    struct Case {
        UpdateFault fault;
        std::int32_t status;
        std::int32_t error;
    };
    const Case cases[] = {
        {UpdateFault::stay_busy, KR_UPDATE_STATUS_BUSY, 0},
        {UpdateFault::go_idle, KR_UPDATE_STATUS_IDLE, 0},
        {UpdateFault::fail, KR_UPDATE_STATUS_FAILED, KR_RC_TIMEOUT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fault));
        // stay_busy and go_idle report no error. fail reports the update_error given here,
        // KR_RC_TIMEOUT.
        board->set_faults({.update = c.fault, .update_error = KR_RC_TIMEOUT});
        ASSERT_EQ(client.send(Request::update_reset).status, 0);
        ASSERT_EQ(client.send(Request::update_start_async).status, 0);
        // Five polls all give the same answer, so the fault holds the machine in that state
        // instead of letting it reach ready, and the write below is refused.
        for (int poll = 0; poll < 5; ++poll) EXPECT_EQ(update_status(client), UpdateStatus(c.status, c.error));
        EXPECT_EQ(client.send(Request::update_write, chunk(0, 1)).status, KR_RC_UPDATE_INVALID_STATUS);
    }
}
