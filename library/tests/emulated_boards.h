// End-to-end fixtures: the real shared library against boards of the in-process emulator.
#pragma once

#include <gtest/gtest.h>

#include <korvel.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "emulator.h"

namespace korvel::test {

class EndToEnd : public testing::Test {
protected:
    emulator::Emulator emulator;
};

// A board opened by index, closed at the end of its scope.
class OpenBoard {
public:
    explicit OpenBoard(std::size_t index = 0) { EXPECT_EQ(kr_device_open(index, &device_), KR_RC_SUCCESS); }
    ~OpenBoard() {
        if (device_ != nullptr) {
            EXPECT_EQ(kr_device_close(device_), KR_RC_SUCCESS);
        }
    }
    OpenBoard(const OpenBoard&) = delete;
    OpenBoard& operator=(const OpenBoard&) = delete;
    operator kr_device*() const { return device_; }

private:
    kr_device* device_ = nullptr;
};

template <class T>
std::vector<std::uint8_t> bytes_of(const T& value) {
    std::vector<std::uint8_t> bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

}  // namespace korvel::test
