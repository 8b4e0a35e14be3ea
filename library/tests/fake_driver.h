// White-box fixtures on the fake platform: a Configuration Manager that lists given
// paths, and a driver that records every request and answers with given bytes.
#pragma once

#include <gtest/gtest.h>

#include <korvel.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fake_platform.h"

namespace korvel::test {

// The raw list as the Configuration Manager fills it: NUL-separated paths, one more NUL.
inline void list_paths(const std::wstring& multi_sz) {
    auto& p = fake::platform();
    p.list_size = [multi_sz](std::uint32_t& length, const platform::Guid&) {
        length = static_cast<std::uint32_t>(multi_sz.size());
        return platform::cr_success;
    };
    p.list = [multi_sz](const platform::Guid&, wchar_t* buffer, std::uint32_t length) {
        if (length < multi_sz.size()) {
            return platform::cr_buffer_small;
        }
        std::copy(multi_sz.begin(), multi_sz.end(), buffer);
        return platform::cr_success;
    };
}

struct SentRequest {
    std::uint32_t code = 0;
    bool data_is_null = false;
    std::vector<std::uint8_t> data;
    std::uint32_t answer_length = 0;
};

// A status word and the payload after it, as the driver writes them.
inline std::vector<std::uint8_t> answer(std::int32_t status, std::vector<std::uint8_t> payload = {}) {
    std::vector<std::uint8_t> bytes(4);
    std::memcpy(bytes.data(), &status, 4);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

template <class T>
std::vector<std::uint8_t> bytes_of(const T& value) {
    std::vector<std::uint8_t> bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

// One board at "\\?\fake#0" whose driver answers every request with `reply` (cut to the
// offered length) and keeps what it was sent.
class FakeBoard : public testing::Test {
protected:
    void SetUp() override {
        fake::reset();
        list_paths(std::wstring(LR"(\\?\fake#0)") + L'\0' + L'\0');
        fake::platform().create_file = [](const wchar_t*, std::uint32_t, std::uint32_t, std::uint32_t,
                                          std::uint32_t) { return handle; };
        fake::platform().io_control = [this](platform::Handle h, std::uint32_t code, const void* in,
                                             std::uint32_t in_length, void* out, std::uint32_t out_length,
                                             std::uint32_t* returned) {
            EXPECT_EQ(h, handle);
            SentRequest request{code, in == nullptr, {}, out_length};
            if (in != nullptr) {
                const auto* first = static_cast<const std::uint8_t*>(in);
                request.data.assign(first, first + in_length);
            }
            sent.push_back(request);
            const auto length = std::min<std::size_t>(reply.size(), out_length);
            std::memcpy(out, reply.data(), length);
            *returned = static_cast<std::uint32_t>(length);
            return true;
        };
        ASSERT_EQ(kr_device_open(0, &device), KR_RC_SUCCESS);
    }

    void TearDown() override {
        EXPECT_EQ(kr_device_close(device), KR_RC_SUCCESS);
        fake::reset();
    }

    inline static const platform::Handle handle = reinterpret_cast<platform::Handle>(std::uintptr_t{0x5000});
    kr_device* device = nullptr;
    std::vector<std::uint8_t> reply = answer(0);
    std::vector<SentRequest> sent;
};

}  // namespace korvel::test
