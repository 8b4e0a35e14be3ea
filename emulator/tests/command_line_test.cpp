// The options of the korvel-emulator program.
#include "command_line.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using korvel::emulator::parse_command_line;

// Serials go to the boards in order, one per --serial, and both "--name value" and "--name=value"
// are accepted. The versions and the prepare time apply to every board.
TEST(CommandLine, BuildsOneConfigurationPerBoard) {
    const auto options = parse_command_line({"--boards", "3", "--serial", "A-1", "--serial=B-2",
                                             "--driver-version", "9.8.7", "--firmware-version=0.0.1",
                                             "--prepare-time", "1500"});
    ASSERT_EQ(options.boards.size(), 3u);
    EXPECT_FALSE(options.help);
    // The third board has no --serial, so it gets a default made from its position, counted from
    // 1.
    const char* serials[] = {"A-1", "B-2", "KRV-000003"};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& board = options.boards[i];
        EXPECT_EQ(board.serial, serials[i]);
        EXPECT_EQ(board.driver_version.major, 9u);
        EXPECT_EQ(board.driver_version.patch, 7u);
        EXPECT_EQ(board.driver_version.text, "9.8.7");
        EXPECT_EQ(board.firmware_version.text, "0.0.1");
        // The prepare time is taken as milliseconds, so 1500 is 1.5 seconds.
        EXPECT_EQ(board.prepare_time, std::chrono::milliseconds(1500));
    }
}

TEST(CommandLine, DefaultsToOneBoard) {
    const auto options = parse_command_line({});
    ASSERT_EQ(options.boards.size(), 1u);
    // Without arguments there is one board, and it keeps the BoardConfig default serial.
    EXPECT_EQ(options.boards[0].serial, korvel::emulator::BoardConfig{}.serial);
    EXPECT_TRUE(parse_command_line({"--help"}).help);
}

TEST(CommandLine, RefusesWhatItCannotServe) {
    // The refused cases are a missing value, a board count that is too high, negative or not a
    // number, malformed versions, two serials for the single default board, a 33-byte serial, a
    // prepare time that is not a number, and an unknown option.
    const std::vector<std::vector<std::string>> refused = {
        {"--boards"},
        {"--boards", "257"},
        {"--boards", "-1"},
        {"--boards", "2x"},
        {"--driver-version", "1.2"},
        {"--firmware-version", "1.2.x"},
        {"--firmware-version", "1.2.3.4"},
        {"--serial", "A", "--serial", "B"},
        {"--serial", std::string(33, 'S')},
        {"--prepare-time", "soon"},
        {"--bogus"},
    };
    for (const auto& arguments : refused) {
        // The option name is added to the failure output so a failing case can be identified.
        EXPECT_THROW(parse_command_line(arguments), std::invalid_argument) << arguments[0];
    }
}

// A wrong field count is reported with the whole text, while a bad field names only that field;
// "1..3" has an empty middle field, so its message ends in an empty string.
TEST(CommandLine, VersionsAreThreeNumbers) {
    const struct {
        const char* version;
        const char* refusal;
    } rows[] = {
        {"1.2", "--firmware-version: expected MAJOR.MINOR.PATCH: 1.2"},
        {"1.2.3.4", "--firmware-version: expected MAJOR.MINOR.PATCH: 1.2.3.4"},
        {"1.2.3.", "--firmware-version: expected MAJOR.MINOR.PATCH: 1.2.3."},
        {"1.2.x", "--firmware-version: not a number from 0 to 4294967295: x"},
        {"1..3", "--firmware-version: not a number from 0 to 4294967295: "},
    };
    for (const auto& row : rows) {
        try {
            parse_command_line({"--firmware-version", row.version});
            ADD_FAILURE() << row.version << " was taken";
        } catch (const std::invalid_argument& refusal) {
            EXPECT_STREQ(refusal.what(), row.refusal);
        }
    }
}

// A board's text fields hold 32 bytes: "ü" takes two of them.
TEST(CommandLine, TextsAreMeasuredInBytes) {
    const auto repeated = [](const char* text, int times) {
        std::string result;
        for (int i = 0; i < times; ++i) result += text;
        return result;
    };
    // Sixteen "ü" take exactly 32 bytes and are accepted; seventeen take 34 and are refused below.
    EXPECT_EQ(parse_command_line({"--serial", repeated("\u00FC", 16)}).boards[0].serial, repeated("\u00FC", 16));
    // Twenty-seven zeros and "1.2.3" make exactly 32 bytes; one more zero makes 33 and is refused.
    EXPECT_EQ(parse_command_line({"--driver-version", repeated("0", 27) + "1.2.3"}).boards[0].driver_version.text,
              repeated("0", 27) + "1.2.3");

    const std::vector<std::string> refused[] = {
        {"--serial", repeated("\u00FC", 17)},
        {"--firmware-version", repeated("0", 28) + "1.2.3"},
    };
    for (const auto& arguments : refused) {
        try {
            parse_command_line(arguments);
            ADD_FAILURE() << arguments[0] << " " << arguments[1] << " was taken";
        } catch (const std::invalid_argument& refusal) {
            // The refusal names the option, then the limit, then the text as given.
            EXPECT_EQ(refusal.what(), arguments[0] + ": longer than 32 bytes: " + arguments[1]);
        }
    }
}
