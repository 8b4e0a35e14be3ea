// kr_device_open when the device object cannot be allocated. This program replaces the
// non-throwing operator new, which the library uses for that object alone.
#include <gtest/gtest.h>

#include <korvel.h>

#include <atomic>
#include <new>
#include <string>
#include <vector>

#include "fake_driver.h"
#include "log_reader.h"

namespace {

std::atomic<bool> refuse_allocation{false};

}  // namespace

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (refuse_allocation.exchange(false)) {
        return nullptr;
    }
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}

namespace korvel::test {
namespace {

TEST(Allocation, DeviceObjectThatCannotBeMadeIsNoMemoryAndNothingIsOpened) {
    fake::reset();
    list_paths(std::wstring(L"\\\\?\\board") + L'\0' + L'\0');
    fake::platform().create_file = [](auto...) {
        ADD_FAILURE() << "opened";
        return platform::invalid_handle_value();
    };
    kr_device* device = nullptr;
    refuse_allocation = true;
    EXPECT_EQ(kr_device_open(0, &device), KR_RC_NO_MEMORY);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(logged_messages(), std::vector<std::string>{
                                     "[kr_device_open] Error: Korvel:-6, Could not allocate kr_device: no_memory"});
}

}  // namespace
}  // namespace korvel::test
