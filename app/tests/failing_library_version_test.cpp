// A board read whose very last call, the library version, fails. The real library cannot
// be made to fail there, so this program puts its own kr_get_library_version in front of
// the library's.
#include "board_access.h"

#include "board_requests.h"

#include <emulator.h>
#include <gtest/gtest.h>

extern "C" kr_rc_t kr_get_library_version(kr_version_t*) {
    return KR_RC_INTERNAL_ERROR;
}

namespace {

TEST(ReadDeviceState, AFailureAtTheLastReadDiscardsEveryBoardValue) {
    korvel::emulator::Emulator emulator;
    emulator.add_board();
    auto board = emulator.add_board();

    const KorvelAppData data = read_device_state(1);
    EXPECT_EQ(board->state().requests.size(), 7u) << "every board value was read";
    DeviceState fallback;
    fallback.device_index = 1;
    EXPECT_EQ(data.current_state, fallback);
    EXPECT_EQ(data.pending_state, fallback);
    EXPECT_EQ(data.library_version, "-");
    EXPECT_EQ(data.device_count, 1u);
    EXPECT_EQ(error_text(data), "Korvel library error. Code internal_error");
}

}  // namespace
