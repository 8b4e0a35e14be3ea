// Each board export against a fake driver: the request it sends, the bytes it sends,
// the bytes it takes back, and what a failing request leaves.
#include <gtest/gtest.h>

#include <korvel.h>

#include <array>
#include <cstring>
#include <functional>
#include <numeric>
#include <string>
#include <system_error>
#include <vector>

#include "fake_driver.h"
#include "log_reader.h"

namespace korvel::test {
namespace {

using Requests = FakeBoard;

// One export call and the sizes it must produce. request is the index that the control code is
// built from, data is the number of input bytes, and answer is the output buffer length, which
// includes the 4-byte status word. For example, a version record is 44 bytes, so a version request
// asks for 48.
struct RequestCase {
    const char* name;
    std::function<kr_rc_t(kr_device*)> call;
    std::uint32_t request;
    std::uint32_t data;
    std::uint32_t answer;  // status word included
};

// Each export must send exactly one request. The test checks that request's control code, the
// input length, whether the input pointer is null, and the output length. The "update write" case
// sends the 1032-byte chunk record and gets back only the 4-byte status word.
TEST_F(Requests, EveryExportSendsItsRequestWithItsSizes) {
    kr_version_t version{};
    kr_update_status_t status = 0;
    kr_rc_t error = 0;
    kr_update_chunk_t chunk{};
    kr_id_led_state_t led{};
    kr_trigger_polarity_t polarity{};
    kr_trigger_status_t trigger{};
    kr_clock_t clock{};
    const kr_clock_t external{KR_CLOCK_SOURCE_EXTERNAL, 10};
    std::uint8_t value = 0;
    char serial[32];
    const RequestCase cases[] = {
        {"driver version", [&](kr_device* d) { return kr_device_get_driver_version(d, &version); }, 0, 0, 48},
        {"firmware version", [&](kr_device* d) { return kr_device_get_firmware_version(d, &version); }, 1, 0, 48},
        {"update start", [&](kr_device* d) { return kr_device_update_start_async(d); }, 2, 0, 4},
        {"update status", [&](kr_device* d) { return kr_device_update_get_status(d, &status, &error); }, 3, 0, 12},
        {"update write", [&](kr_device* d) { return kr_device_update_write(d, &chunk); }, 4, 1032, 4},
        {"update complete", [&](kr_device* d) { return kr_device_update_complete(d); }, 5, 0, 4},
        {"update reset", [&](kr_device* d) { return kr_device_update_reset(d); }, 6, 0, 4},
        {"get id led", [&](kr_device* d) { return kr_device_get_id_led_state(d, &led); }, 7, 0, 8},
        {"set id led", [&](kr_device* d) { return kr_device_set_id_led_state(d, KR_ID_LED_STATE_ON); }, 8, 4, 4},
        {"get polarity", [&](kr_device* d) { return kr_device_get_trigger_polarity(d, &polarity); }, 9, 0, 8},
        {"set polarity",
         [&](kr_device* d) { return kr_device_set_trigger_polarity(d, KR_TRIGGER_POLARITY_FALLING); }, 10, 4, 4},
        {"get trigger", [&](kr_device* d) { return kr_device_get_trigger_status(d, &trigger); }, 11, 0, 8},
        {"set trigger", [&](kr_device* d) { return kr_device_set_trigger_status(d, KR_TRIGGER_STATUS_ENABLED); },
         12, 4, 4},
        {"get clock", [&](kr_device* d) { return kr_device_get_clock(d, &clock); }, 13, 0, 20},
        {"set clock", [&](kr_device* d) { return kr_device_set_clock(d, &external); }, 14, 16, 4},
        {"register write", [&](kr_device* d) { return kr_device_ad9516_reg_write(d, 1); }, 15, 8, 4},
        {"register read", [&](kr_device* d) { return kr_device_ad9516_reg_read(d, 1, &value); }, 16, 4, 5},
        {"serial", [&](kr_device* d) { return kr_device_get_serial(d, serial, sizeof serial); }, 17, 0, 36},
    };
    for (const auto& c : cases) {
        // The recorder is cleared for each case, so sent[0] is always the request that this case's
        // call made.
        sent.clear();
        EXPECT_EQ(c.call(device), KR_RC_SUCCESS) << c.name;
        ASSERT_EQ(sent.size(), 1u) << c.name;
        // The control code is 0x222000 plus four times the index, so the serial request (index 17)
        // must use 0x222044.
        EXPECT_EQ(sent[0].code, 0x222000u + 4 * c.request) << c.name;
        EXPECT_EQ(sent[0].data.size(), c.data) << c.name;
        // A request with no input has to pass a null input pointer, not a pointer to zero bytes.
        EXPECT_EQ(sent[0].data_is_null, c.data == 0) << c.name;
        EXPECT_EQ(sent[0].answer_length, c.answer) << c.name;
    }
    // Every call here succeeds, and a run with no errors must not even create the log file.
    EXPECT_FALSE(std::filesystem::exists(log_path()));
}

// When DeviceIoControl itself fails, the result is KR_RC_FAILED. The log line carries the system
// error code and its message, and the caller's record is left exactly as it was.
TEST_F(Requests, FailedSystemCallReturnsFailedLeavesTheRecordAndLogsTheSystemError) {
    fake::platform().io_control = [](auto...) { return false; };
    fake::platform().last_error = [] { return std::uint32_t{5}; };
    kr_clock_t clock;
    // Filling the record with 0xAB makes any write by the library visible, even a write of zeros.
    std::memset(&clock, 0xAB, sizeof clock);
    const auto before = bytes_of(clock);

    EXPECT_EQ(kr_device_get_clock(device, &clock), KR_RC_FAILED);
    EXPECT_EQ(bytes_of(clock), before);
    const std::error_code error(5, std::system_category());
    EXPECT_EQ(logged_messages(), std::vector<std::string>{"[kr_device_get_clock] Error: " + code_text(error) +
                                                          ", DeviceIoControl failed: " + error.message()});
}

// When the driver returns a nonzero status word, the export returns that word unchanged. This
// holds even for the positive values 1 and 7, which have no name and are logged as invalid_rc.
// None of the 0x11 payload bytes reach the caller's record.
TEST_F(Requests, StatusWordIsTheResultUnchangedAndNothingReachesTheCaller) {
    const std::pair<std::int32_t, const char*> cases[] = {
        {-11, "Korvel:-11, IOCTL failed: pll_not_locked"},
        {-2, "Korvel:-2, IOCTL failed: ad9516_communication_error"},
        {1, "Korvel:1, IOCTL failed: invalid_rc"},
        {7, "Korvel:7, IOCTL failed: invalid_rc"},
    };
    std::vector<std::string> expected;
    for (const auto& [status, logged] : cases) {
        kr_version_t version{};
        std::vector<std::uint8_t> payload(44, 0x11);
        // 44 bytes of 0x11 are enough to fill the whole version record if the library copied them.
        reply = answer(status, payload);
        EXPECT_EQ(kr_device_get_driver_version(device, &version), status);
        EXPECT_EQ(bytes_of(version), std::vector<std::uint8_t>(44, 0)) << status;
        expected.push_back(std::string("[kr_device_get_driver_version] Error: ") + logged);
    }
    EXPECT_EQ(logged_messages(), expected);
}

// A short reply fills only the bytes the driver sent, and everything after them reads as zero. For
// example, the 0xFF fill in the text field comes back as 32 NULs.
TEST_F(Requests, ShortAnswerReadsAsZerosWhereTheDriverWroteNothing) {
    reply = answer(0, {1, 0, 0, 0, 4, 0, 0, 0, 9, 0, 0, 0});  // numbers, no text
    kr_version_t version;
    std::memset(&version, 0xFF, sizeof version);
    ASSERT_EQ(kr_device_get_driver_version(device, &version), KR_RC_SUCCESS);
    EXPECT_EQ(version.major, 1u);
    EXPECT_EQ(version.minor, 4u);
    EXPECT_EQ(version.patch, 9u);
    EXPECT_EQ(std::string(version.text, sizeof version.text), std::string(32, '\0'));

    reply.clear();  // not even a status word: success, with a zero value
    kr_id_led_state_t led = KR_ID_LED_STATE_ON;
    ASSERT_EQ(kr_device_get_id_led_state(device, &led), KR_RC_SUCCESS);
    EXPECT_EQ(led, KR_ID_LED_STATE_OFF);
}

// A null output is refused as null_parameter before any request is sent, and each refusal is
// logged under its own export's name.
TEST_F(Requests, NullVersionIsRefusedBeforeAnyRequest) {
    EXPECT_EQ(kr_device_get_driver_version(device, nullptr), KR_RC_NULL_PARAMETER);
    EXPECT_EQ(kr_device_get_firmware_version(device, nullptr), KR_RC_NULL_PARAMETER);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(logged_messages(),
              (std::vector<std::string>{
                  "[kr_device_get_driver_version] Error: Korvel:-4, version is null: null_parameter",
                  "[kr_device_get_firmware_version] Error: Korvel:-4, version is null: null_parameter"}));
}

// Input records are copied whole rather than field by field. The chunk's bytes past its length are
// sent, the four gap bytes after the clock source (DEADBEEF) are sent, and a clock frequency of -1
// goes out unchecked.
TEST_F(Requests, RecordsAndValuesGoOutByteForByte) {
    kr_update_chunk_t chunk{};
    chunk.offset = 2048;
    chunk.length = 3;
    std::iota(std::begin(chunk.data), std::end(chunk.data), std::uint8_t{1});  // past length too
    ASSERT_EQ(kr_device_update_write(device, &chunk), KR_RC_SUCCESS);

    kr_clock_t clock{};
    clock.source = KR_CLOCK_SOURCE_EXTERNAL;
    // The library accepts an external source with a negative frequency, because only internal
    // clock frequencies are checked against the table.
    clock.frequency = -1;
    const std::uint8_t gap[4] = {0xDE, 0xAD, 0xBE, 0xEF};
    std::memcpy(reinterpret_cast<std::uint8_t*>(&clock) + 4, gap, 4);
    ASSERT_EQ(kr_device_set_clock(device, &clock), KR_RC_SUCCESS);

    // The 64-bit register request goes out as 8 little-endian bytes, with 0xEF first.
    ASSERT_EQ(kr_device_ad9516_reg_write(device, 0x0123456789ABCDEFu), KR_RC_SUCCESS);
    std::uint8_t value = 0;
    ASSERT_EQ(kr_device_ad9516_reg_read(device, 0x00000232u, &value), KR_RC_SUCCESS);
    // Trigger status 2 has no named value, so it is built with memcpy. The library passes it on as
    // the 4 bytes 2, 0, 0, 0 and does not check the range.
    kr_trigger_status_t two;
    const std::int32_t raw_two = 2;
    std::memcpy(&two, &raw_two, sizeof two);
    ASSERT_EQ(kr_device_set_trigger_status(device, two), KR_RC_SUCCESS);

    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[0].data, bytes_of(chunk));
    EXPECT_EQ(sent[1].data, bytes_of(clock));
    EXPECT_EQ(sent[2].data, (std::vector<std::uint8_t>{0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01}));
    EXPECT_EQ(sent[3].data, (std::vector<std::uint8_t>{0x32, 0x02, 0x00, 0x00}));
    EXPECT_EQ(sent[4].data, (std::vector<std::uint8_t>{2, 0, 0, 0}));
}

// The library copies back no more than the caller's output size. A register read takes exactly one
// byte of a 3-byte reply, so the neighbouring bytes 0x11 and 0x33 stay as they were.
TEST_F(Requests, AnswersComeBackByteForByteAndNoFurther) {
    std::array<std::uint8_t, 3> around{0x11, 0x22, 0x33};
    reply = answer(0, {0x5A, 0x77, 0x77});  // more than the one byte asked for
    ASSERT_EQ(kr_device_ad9516_reg_read(device, 7, &around[1]), KR_RC_SUCCESS);
    EXPECT_EQ(around, (std::array<std::uint8_t, 3>{0x11, 0x5A, 0x33}));

    // The clock record is the source in bytes 0–3, the four gap bytes, then the frequency 0x989680
    // (10,000,000) in little-endian order. The gap bytes are copied back as well.
    const std::vector<std::uint8_t> clock_bytes{1, 0, 0, 0, 0xCA, 0xFE, 0xBA, 0xBE, 0x80, 0x96, 0x98, 0, 0, 0, 0, 0};
    reply = answer(0, clock_bytes);
    kr_clock_t clock{};
    ASSERT_EQ(kr_device_get_clock(device, &clock), KR_RC_SUCCESS);
    EXPECT_EQ(bytes_of(clock), clock_bytes);
}

// The update status request writes only the outputs that are not null. In the reply, 0xFFFFFFF7
// read little-endian is -9. When the status word is nonzero, neither output is touched.
TEST_F(Requests, UpdateStatusWritesOnlyTheOutputsGiven) {
    reply = answer(0, {2, 0, 0, 0, 0xF7, 0xFF, 0xFF, 0xFF});  // ready, error -9
    kr_update_status_t status = 0;
    kr_rc_t error = 0;
    EXPECT_EQ(kr_device_update_get_status(device, &status, &error), KR_RC_SUCCESS);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(error, -9);

    status = 0;
    error = 0;
    EXPECT_EQ(kr_device_update_get_status(device, nullptr, &error), KR_RC_SUCCESS);
    EXPECT_EQ(error, -9);
    EXPECT_EQ(kr_device_update_get_status(device, &status, nullptr), KR_RC_SUCCESS);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(kr_device_update_get_status(device, nullptr, nullptr), KR_RC_SUCCESS);
    // The request still goes out when both outputs are null, so each of the four calls sent one
    // request.
    EXPECT_EQ(sent.size(), 4u);

    reply = answer(KR_RC_UPDATE_INVALID_STATUS, {1, 0, 0, 0, 1, 0, 0, 0});
    status = 5;
    error = 6;
    // A failing status word leaves both outputs as they were, here 5 and 6.
    EXPECT_EQ(kr_device_update_get_status(device, &status, &error), KR_RC_UPDATE_INVALID_STATUS);
    EXPECT_EQ(status, 5);
    EXPECT_EQ(error, 6);
}

// 122,880,000 Hz is not a whole quotient the PLL can make, so the internal source refuses it
// before sending anything. The log names the nearest valid frequencies below and above it from the
// table.
TEST_F(Requests, InternalClockOutsideThePllsReachSendsNothing) {
    const kr_clock_t clock{KR_CLOCK_SOURCE_INTERNAL, 122'880'000};
    EXPECT_EQ(kr_device_set_clock(device, &clock), KR_RC_INVALID_FREQUENCY);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(logged_messages(), std::vector<std::string>{"[kr_device_set_clock] Error: Korvel:-13, Invalid clock "
                                                          "frequency: 122880000Hz. Try 122500000Hz or 123125000Hz: "
                                                          "invalid_frequency"});
}

}  // namespace
}  // namespace korvel::test
