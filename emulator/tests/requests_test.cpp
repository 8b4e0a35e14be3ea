// The 18 requests as the emulated driver answers them.
#include "board_client.h"
#include "board_model.h"

#include <cerrno>

using korvel::Request;
using korvel::emulator::BoardConfig;

namespace {

// Every value differs from the defaults, so matching answers prove they come from the
// configuration.
BoardConfig custom_board() {
    BoardConfig config;
    config.driver_version = {3, 2, 1, "3.2.1-custom"};
    config.firmware_version = {7, 0, 9, "7.0.9"};
    config.serial = "S-0123456789ABCDEFGHIJKLMNOPQRST";  // all 32 bytes, no terminator
    return config;
}

class Requests : public BoardTest {
protected:
    Requests() : BoardTest(custom_board()) {}
};

// The layout is that of kr_clock_t: source at 0, the four alignment bytes at 4 and the frequency
// at 8. `gap` fills the alignment bytes so the tests can see whether they are kept.
Bytes clock_record(std::uint32_t source, std::uint32_t gap, std::int64_t frequency) {
    Bytes record(16);
    std::memcpy(record.data(), &source, 4);
    std::memcpy(record.data() + 4, &gap, 4);
    std::memcpy(record.data() + 8, &frequency, 8);
    return record;
}

// Bytes 0 to 3 the address, byte 4 the value, the rest ignored.
Bytes register_write(std::uint32_t address, std::uint8_t value) {
    // The address is copied over the first four bytes. The 0x5A filler in the bytes after the
    // value checks that they are ignored.
    Bytes request = {0, 0, 0, 0, value, 0x5A, 0x5A, 0x5A};
    std::memcpy(request.data(), &address, 4);
    return request;
}

}  // namespace

TEST_F(Requests, IdentityComesFromTheBoardsConfiguration) {
    // These are the same values custom_board configures.
    kr_version_t driver{3, 2, 1, "3.2.1-custom"};
    kr_version_t firmware{7, 0, 9, "7.0.9"};
    const Answer driver_answer = client.send(Request::get_driver_version);
    ASSERT_TRUE(driver_answer.completed);
    EXPECT_EQ(driver_answer.status, 0);
    EXPECT_EQ(driver_answer.payload, bytes_of(driver));
    EXPECT_EQ(client.send(Request::get_firmware_version).payload, bytes_of(firmware));
    const std::string serial = "S-0123456789ABCDEFGHIJKLMNOPQRST";
    // The serial fills all 32 bytes, so the payload has no terminator and equals the string's
    // bytes exactly.
    EXPECT_EQ(client.send(Request::get_serial).payload, Bytes(serial.begin(), serial.end()));
}

TEST_F(Requests, SettingsHoldOnlyZeroOrOne) {
    struct Setting {
        Request get, set;
        // The pointer to member picks the BoardState field that each setting changes, so one loop
        // checks all three settings against the board's state.
        std::uint32_t korvel::emulator::BoardState::*field;
    };
    const Setting settings[] = {
        {Request::get_id_led_state, Request::set_id_led_state, &korvel::emulator::BoardState::id_led_state},
        {Request::get_trigger_polarity, Request::set_trigger_polarity, &korvel::emulator::BoardState::trigger_polarity},
        {Request::get_trigger_status, Request::set_trigger_status, &korvel::emulator::BoardState::trigger_status},
    };
    for (const Setting& s : settings) {
        SCOPED_TRACE(static_cast<int>(s.set));
        EXPECT_EQ(client.send(s.set, u32(1)).status, 0);
        EXPECT_EQ(client.send(s.get).payload, u32(1));
        EXPECT_EQ(board->state().*s.field, 1u);
        // Values other than 0 or 1 complete with KR_RC_INVALID_DATA, and the stored 1 stays, as
        // the read after the loop checks.
        for (std::uint32_t refused : {2u, 0xFFFFFFFFu}) {
            const Answer answer = client.send(s.set, u32(refused));
            EXPECT_TRUE(answer.completed);
            EXPECT_EQ(answer.status, KR_RC_INVALID_DATA);
        }
        EXPECT_EQ(client.send(s.get).payload, u32(1));
        EXPECT_EQ(client.send(s.set, u32(0)).status, 0);
        EXPECT_EQ(client.send(s.get).payload, u32(0));
    }
}

TEST_F(Requests, ClockRecordIsKeptByteForByte) {
    // The default clock is the internal source, zero alignment bytes and 100 MHz.
    EXPECT_EQ(client.send(Request::get_clock).payload, clock_record(0, 0, 100'000'000));
    // With the external source, a negative frequency is accepted and the alignment bytes come back
    // unchanged.
    const Bytes external = clock_record(KR_CLOCK_SOURCE_EXTERNAL, 0xDEADBEEF, -5);
    EXPECT_EQ(client.send(Request::set_clock, external).status, 0);
    EXPECT_EQ(client.send(Request::get_clock).payload, external);
    const auto kept = board->state().clock;
    EXPECT_EQ(Bytes(kept.begin(), kept.end()), external);
}

TEST_F(Requests, InternalClockOnlyAtFrequenciesThePllMakes) {
    struct Case {
        std::uint32_t source;
        std::int64_t frequency;
        std::int32_t status;
    };
    // For the internal source, only some frequencies between 9'375'000 and 1'100'000'000 pass;
    // others in that range, such as 9'400'000, and anything outside it get -11
    // (KR_RC_PLL_NOT_LOCKED). Source 1 accepts any frequency, even 0, and source 2 is invalid
    // data.
    const Case cases[] = {
        {0, 9'375'000, 0},      {0, 9'531'250, 0},         {0, 100'000'000, 0},     {0, 123'125'000, 0},
        {0, 730'000'000, 0},    {0, 900'000'000, 0},       {0, 1'100'000'000, 0},   {0, 122'880'000, -11},
        {0, 9'374'999, -11},    {0, 9'400'000, -11},       {0, 800'000'000, -11},   {0, 1'100'000'001, -11},
        {0, 0, -11},            {0, -100'000'000, -11},    {0, INT64_MAX, -11},     {1, 0, 0},
        {1, 122'880'000, 0},    {2, 100'000'000, KR_RC_INVALID_DATA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frequency);
        // The clock is read before each case so that a refused set can be shown to leave it as it
        // was.
        const Bytes before = client.send(Request::get_clock).payload;
        const Bytes record = clock_record(c.source, 0x01020304, c.frequency);
        const Answer answer = client.send(Request::set_clock, record);
        ASSERT_TRUE(answer.completed);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(client.send(Request::get_clock).payload, c.status == 0 ? record : before);
    }
}

TEST_F(Requests, ClockChipRegistersAreWrittenAndReadOneByOne) {
    // 0x3FF is the highest address written here, and the loop below shows 0x400 is refused. A
    // register never written, such as 0x11, reads 0.
    EXPECT_EQ(client.send(Request::ad9516_reg_write, register_write(0x10, 0xAB)).status, 0);
    EXPECT_EQ(client.send(Request::ad9516_reg_write, register_write(0x3FF, 0x7E)).status, 0);
    EXPECT_EQ(client.send(Request::ad9516_reg_read, u32(0x10)).payload, Bytes{0xAB});
    EXPECT_EQ(client.send(Request::ad9516_reg_read, u32(0x11)).payload, Bytes{0x00});
    EXPECT_EQ(client.send(Request::ad9516_reg_read, u32(0x3FF)).payload, Bytes{0x7E});
    EXPECT_EQ(board->state().ad9516_registers[0x10], 0xAB);

    for (std::uint32_t address : {0x400u, 0xFFFFFFFFu}) {
        // For out-of-range addresses a write has a non-zero status, and a read completes with a
        // non-zero status and no payload.
        EXPECT_NE(client.send(Request::ad9516_reg_write, register_write(address, 1)).status, 0);
        const Answer read = client.send(Request::ad9516_reg_read, u32(address));
        EXPECT_TRUE(read.completed);
        EXPECT_NE(read.status, 0);
        EXPECT_TRUE(read.payload.empty());
    }
}

TEST_F(Requests, EveryRequestOfTheRightShapeIsAnswered) {
    std::vector<std::uint32_t> sent;
    for (std::uint32_t n = 0; n < korvel::request_count; ++n) {
        const auto request = static_cast<Request>(n);
        SCOPED_TRACE(n);
        // Each request gets all-zero data of exactly the size its shape asks for.
        const Answer answer = client.send(request, Bytes(korvel::shape_of(request).data, 0));
        ASSERT_TRUE(answer.completed) << answer.error;
        // All-zero data is refused only where it makes no sense: a chunk of no bytes and
        // an internal clock of 0 Hz.
        const bool refused = request == Request::update_write || request == Request::set_clock;
        EXPECT_EQ(answer.status != 0, refused);
        EXPECT_EQ(answer.payload.size(), refused ? 0u : korvel::shape_of(request).payload);
        sent.push_back(n);
    }
    // The board's log must hold every code in the order sent, the refused ones included.
    EXPECT_EQ(board->state().requests, sent);
}

TEST(RequestLog, HoldsTheLastRequestsOnly) {
    // The model is driven directly, without a socket, from a default configuration.
    korvel::emulator::BoardModel model({});
    korvel::emulator::Reply reply;
    std::vector<std::uint32_t> sent;
    // 3 × request_log_length + 5 requests cycle through the codes. The log must keep only the last
    // request_log_length of them, with the oldest dropped first.
    for (std::size_t i = 0; i < 3 * korvel::emulator::request_log_length + 5; ++i) {
        const auto n = static_cast<std::uint32_t>(i % korvel::request_count);
        model.answer(request_message(static_cast<Request>(n)), reply);
        sent.push_back(n);
    }
    EXPECT_EQ(model.state().requests,
              std::vector<std::uint32_t>(sent.end() - korvel::emulator::request_log_length, sent.end()));
}

TEST_F(Requests, MalformedRequestsFailTheCall) {
    struct Case {
        const char* name;
        std::uint32_t code;
        std::size_t input;
        std::uint32_t offered;
        std::uint32_t error;
    };
    const Case cases[] = {
        {"code after the last request", 0x222048, 0, 48, ENOTTY},
        {"code between two requests", 0x222001, 0, 48, ENOTTY},
        {"code of another device type", 0x122000, 0, 48, ENOTTY},
        {"code with another access", 0x226000, 0, 48, ENOTTY},
        {"no code", 0, 0, 48, ENOTTY},
        {"data too short", korvel::ioctl_code(Request::set_id_led_state), 3, 4, EINVAL},
        {"data too long", korvel::ioctl_code(Request::set_id_led_state), 5, 4, EINVAL},
        {"data where none belongs", korvel::ioctl_code(Request::update_reset), 1, 4, EINVAL},
        {"chunk one byte short", korvel::ioctl_code(Request::update_write), 1031, 4, EINVAL},
        {"no room for the payload", korvel::ioctl_code(Request::get_driver_version), 0, 47, EINVAL},
        {"no room for the status word", korvel::ioctl_code(Request::update_reset), 0, 3, EINVAL},
    };
    for (const Case& c : cases) {
        // send_code sends a raw code with `input` bytes of 1 and `offered` bytes of reply room.
        // Unknown codes fail the call with ENOTTY. Wrong data lengths, or too little room (47 is
        // one short of 4 + 44; 3 is one short of the status word), fail it with EINVAL.
        const Answer answer = client.send_code(c.code, Bytes(c.input, 1), c.offered);
        EXPECT_FALSE(answer.completed) << c.name;
        EXPECT_EQ(answer.error, c.error) << c.name;
    }
    // More room than needed is fine: the reply is as long as the answer.
    const Answer roomy = client.send(Request::get_driver_version, {}, 100);
    ASSERT_TRUE(roomy.completed);
    // 48 is the 4-byte status word plus the 44-byte kr_version_t, not the 100 offered.
    EXPECT_EQ(roomy.returned, 48u);
}
