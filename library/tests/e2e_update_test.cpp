// Firmware updates of an emulated board through the shared library.
#include <gtest/gtest.h>

#include <korvel.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "emulated_boards.h"
#include "log_reader.h"

namespace korvel::test {
namespace {

// Member order matters: the board, with busy_polls set to 3, is added before device opens index 0.
class Update : public EndToEnd {
protected:
    std::shared_ptr<emulator::Board> board = emulator.add_board(config());
    OpenBoard device{0};

    static emulator::BoardConfig config() {
        emulator::BoardConfig c;
        c.busy_polls = 3;
        return c;
    }

    // Polls as the program does, up to a bound a test cannot reach by waiting.
    kr_update_status_t poll_until_settled() {
        for (int poll = 0; poll < 1000; ++poll) {
            kr_update_status_t status = 0;
            kr_rc_t error = 0;
            EXPECT_EQ(kr_device_update_get_status(device, &status, &error), KR_RC_SUCCESS);
            // The first status other than busy ends the loop, and the error output that came with
            // it is kept in last_error.
            if (status != KR_UPDATE_STATUS_BUSY) {
                last_error = error;
                return status;
            }
        }
        // After 1000 busy polls the test fails rather than looping on.
        ADD_FAILURE() << "still busy";
        return KR_UPDATE_STATUS_BUSY;
    }

    kr_rc_t last_error = 0;
};

TEST_F(Update, WholeImageReachesTheBoardAndItsFirmwareVersionChanges) {
    // 2500 bytes of a pattern that wraps in uint8_t, so a shifted or dropped chunk changes the
    // image.
    std::vector<std::uint8_t> image(2500);
    for (std::size_t i = 0; i < image.size(); ++i) {
        image[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    ASSERT_EQ(kr_device_update_reset(device), KR_RC_SUCCESS);
    ASSERT_EQ(kr_device_update_start_async(device), KR_RC_SUCCESS);
    const auto ready = poll_until_settled();
    // The start must settle into a status that is neither idle nor failed before any chunk is
    // written.
    ASSERT_NE(ready, KR_UPDATE_STATUS_IDLE);
    ASSERT_NE(ready, KR_UPDATE_STATUS_FAILED);
    // Chunks are at most 1024 bytes: offsets 0, 1024 and 2048 with lengths 1024, 1024 and 452.
    for (std::size_t offset = 0; offset < image.size(); offset += 1024) {
        kr_update_chunk_t chunk{};
        chunk.offset = static_cast<std::uint32_t>(offset);
        chunk.length = static_cast<std::uint32_t>(std::min<std::size_t>(1024, image.size() - offset));
        std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(offset), chunk.length, chunk.data);
        ASSERT_EQ(kr_device_update_write(device, &chunk), KR_RC_SUCCESS);
    }
    ASSERT_EQ(kr_device_update_complete(device), KR_RC_SUCCESS);

    // The board holds exactly the bytes written and then reports firmware 2.1.1. No call failed,
    // so no log file exists.
    EXPECT_EQ(board->state().image, image);
    kr_version_t firmware{};
    ASSERT_EQ(kr_device_get_firmware_version(device, &firmware), KR_RC_SUCCESS);
    EXPECT_EQ(std::string(firmware.text), "2.1.1");
    EXPECT_FALSE(std::filesystem::exists(log_path()));
}

TEST_F(Update, FailedUpdateReportsTheBoardsErrorInTheErrorOutput) {
    emulator::Faults faults;
    // The board's update fails with KR_RC_TIMEOUT. The status call itself succeeds and passes that
    // code out through its error output.
    faults.update = emulator::UpdateFault::fail;
    faults.update_error = KR_RC_TIMEOUT;
    board->set_faults(faults);
    ASSERT_EQ(kr_device_update_reset(device), KR_RC_SUCCESS);
    ASSERT_EQ(kr_device_update_start_async(device), KR_RC_SUCCESS);
    EXPECT_EQ(poll_until_settled(), KR_UPDATE_STATUS_FAILED);
    EXPECT_EQ(last_error, KR_RC_TIMEOUT);
}

TEST_F(Update, StatusOutputsAreEachOptionalAndKeptOnFailure) {
    ASSERT_EQ(kr_device_update_start_async(device), KR_RC_SUCCESS);
    // Null status and error outputs are both accepted, and a given error output is set to 0 while
    // the update runs.
    EXPECT_EQ(kr_device_update_get_status(device, nullptr, nullptr), KR_RC_SUCCESS);
    kr_rc_t error = 99;
    EXPECT_EQ(kr_device_update_get_status(device, nullptr, &error), KR_RC_SUCCESS);
    EXPECT_EQ(error, 0);
    const auto requests = board->state().requests;
    // Both status calls reach the driver as requests with code 3, including the one with no
    // outputs.
    EXPECT_EQ(std::count(requests.begin(), requests.end(), 3u), 2);

    emulator::Faults faults;
    // A fault on status_word[3] makes the driver answer KR_RC_UPDATE_INVALID_STATUS. The call
    // returns it and leaves both outputs at the values they held.
    faults.status_word[3] = KR_RC_UPDATE_INVALID_STATUS;
    board->set_faults(faults);
    kr_update_status_t status = 0;
    error = 0;
    EXPECT_EQ(kr_device_update_get_status(device, &status, &error), KR_RC_UPDATE_INVALID_STATUS);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(logged_messages(), std::vector<std::string>{"[kr_device_update_get_status] Error: Korvel:-8, IOCTL "
                                                          "failed: update_invalid_status"});
}

TEST_F(Update, StepsOutOfOrderGoToTheDriverAndFailUnderTheirOwnName) {
    kr_update_chunk_t chunk{};
    chunk.length = 1;
    // The library does not block write or complete before a start. Each sends its request and
    // returns the driver's refusal, logged under its own function name.
    EXPECT_EQ(kr_device_update_write(device, &chunk), KR_RC_UPDATE_INVALID_STATUS);
    EXPECT_EQ(kr_device_update_complete(device), KR_RC_UPDATE_INVALID_STATUS);
    EXPECT_EQ(kr_device_update_reset(device), KR_RC_SUCCESS);
    EXPECT_EQ(kr_device_update_reset(device), KR_RC_SUCCESS);
    // The codes 4, 5, 6, 6 show one request per call, in call order, and both resets succeed.
    EXPECT_EQ(board->state().requests, (std::vector<std::uint32_t>{4, 5, 6, 6}));
    EXPECT_EQ(logged_messages(),
              (std::vector<std::string>{
                  "[kr_device_update_write] Error: Korvel:-8, IOCTL failed: update_invalid_status",
                  "[kr_device_update_complete] Error: Korvel:-8, IOCTL failed: update_invalid_status"}));
}

}  // namespace
}  // namespace korvel::test
