// A platform for white-box tests: every operation of platform/platform.h calls a hook
// that the test sets. The defaults play a system without boards, whose calls fail.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/platform.h"

namespace korvel::fake {

struct Platform {
    std::function<platform::ConfigRet(std::uint32_t& length, const platform::Guid&)> list_size;
    std::function<platform::ConfigRet(const platform::Guid&, wchar_t* buffer, std::uint32_t length)> list;
    std::function<platform::Handle(const wchar_t* path, std::uint32_t access, std::uint32_t share,
                                   std::uint32_t disposition, std::uint32_t attributes)>
        create_file;
    std::function<bool(platform::Handle, std::uint32_t code, const void* in, std::uint32_t in_length, void* out,
                       std::uint32_t out_length, std::uint32_t* returned)>
        io_control;
    std::function<bool(platform::Handle)> close;
    std::function<std::uint32_t()> last_error;
};

// The hooks in use; reset() puts the defaults back.
Platform& platform();
void reset();

}  // namespace korvel::fake
