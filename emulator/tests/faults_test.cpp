// Faults that an emulated board is told to produce.
#include "board_client.h"

#include <cerrno>
#include <chrono>
#include <thread>

using korvel::Request;
using korvel::emulator::Faults;

namespace {

using Faulty = BoardTest;

// The fault maps and the request log are keyed by the plain request number.
std::uint32_t n(Request r) { return static_cast<std::uint32_t>(r); }

// An external clock record: the board starts on its internal source, so the last check can tell
// whether a refused set_clock changed the state.
Bytes external_clock() { return bytes_of(kr_clock_t{KR_CLOCK_SOURCE_EXTERNAL, 5}); }

}  // namespace

TEST_F(Faulty, AnswersAsTheFaultsSay) {
    // Each map entry changes the answers to one request number only, and any request not listed is
    // answered normally.
    board->set_faults({
        .status_word = {{n(Request::get_id_led_state), 7}, {n(Request::set_clock), KR_RC_PLL_NOT_LOCKED}},
        .system_error = {{n(Request::get_driver_version), EIO}},
        .reply_bytes = {{n(Request::get_clock), 10}, {n(Request::get_serial), 40}, {n(Request::update_reset), 2}},
    });
    struct Case {
        Request request;
        Bytes input;
        bool completed;
        std::uint32_t error;
        std::uint32_t returned;
        std::int32_t status;
    };
    // A status-word fault returns 4 bytes: the word alone. get_clock gets 10 bytes, short of its
    // full reply. get_serial's 40 bytes exceed what the client offers, so the call fails with
    // EPROTO. Two bytes for update_reset leave the client no status word to read, so status stays
    // 0.
    const Case cases[] = {
        {Request::get_id_led_state, {}, true, 0, 4, 7},
        {Request::set_clock, external_clock(), true, 0, 4, KR_RC_PLL_NOT_LOCKED},
        {Request::get_driver_version, {}, false, EIO, 0, 0},
        {Request::get_clock, {}, true, 0, 10, 0},                // short
        {Request::get_serial, {}, false, EPROTO, 0, 0},          // longer than offered
        {Request::update_reset, {}, true, 0, 2, 0},              // not even a status word
        {Request::get_firmware_version, {}, true, 0, 48, 0},     // untouched
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(n(c.request));
        const Answer answer = client.send(c.request, c.input);
        EXPECT_EQ(answer.completed, c.completed);
        EXPECT_EQ(answer.error, c.error);
        EXPECT_EQ(answer.returned, c.returned);
        EXPECT_EQ(answer.status, c.status);
    }
    // A non-zero status word means the board did not take the clock, so byte 0, the source, is
    // still internal.
    EXPECT_EQ(board->state().clock[0], KR_CLOCK_SOURCE_INTERNAL) << "a refused clock is not taken";
}

TEST_F(Faulty, DelaysEveryAnswer) {
    // With a 20 ms delay, the round trip cannot take less than 20 ms.
    board->set_faults({.delay = std::chrono::milliseconds(20)});
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(client.send(Request::get_serial).completed);
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(20));
}

// The hour-long delay would block the test unless removing the board cuts it short. The 10 ms
// sleep gives the request time to reach the board before it is removed.
TEST_F(Faulty, RemovingTheBoardCutsADelayedAnswerShort) {
    board->set_faults({.delay = std::chrono::hours(1)});
    Answer answer;
    std::thread waiting([&] { answer = client.send(Request::get_serial); });
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    emulator.remove_board(board);
    waiting.join();
    EXPECT_FALSE(answer.completed);
    EXPECT_EQ(answer.error, static_cast<std::uint32_t>(ENODEV));
}

TEST_F(Faulty, UnplugsAfterSoManyRequests) {
    // Counting starts at set_faults: two requests are answered, and the third finds the board
    // gone. The board then removes its socket, and boards() drops it because it is no longer
    // present.
    board->set_faults({.remove_after_requests = 2});
    EXPECT_TRUE(client.send(Request::get_serial).completed);
    EXPECT_TRUE(client.send(Request::get_id_led_state).completed);
    const Answer third = client.send(Request::get_serial);
    EXPECT_FALSE(third.completed);
    EXPECT_EQ(third.error, static_cast<std::uint32_t>(ENODEV));
    EXPECT_FALSE(board->present());
    EXPECT_FALSE(std::filesystem::exists(board->socket_path()));
    EXPECT_TRUE(emulator.boards().empty());
}

TEST_F(Faulty, UnplugsAfterSoManyChunks) {
    // With the default zero prepare time and busy polls, the first poll after start already
    // reports 2 (ready).
    ASSERT_EQ(client.send(Request::update_start_async).status, 0);
    ASSERT_EQ(update_status(client).first, 2);
    // The faults are set after the start and the poll, so only the chunks below are counted;
    // get_serial is not a chunk. The third chunk fails and is not stored.
    board->set_faults({.remove_after_chunks = 2});
    EXPECT_EQ(client.send(Request::update_write, chunk(0, 1024)).status, 0);
    EXPECT_TRUE(client.send(Request::get_serial).completed) << "not a chunk";
    EXPECT_EQ(client.send(Request::update_write, chunk(1024, 1024)).status, 0);
    const Answer third = client.send(Request::update_write, chunk(2048, 1024));
    EXPECT_FALSE(third.completed);
    EXPECT_EQ(third.error, static_cast<std::uint32_t>(ENODEV));
    EXPECT_EQ(board->state().chunks.size(), 2u);
}
