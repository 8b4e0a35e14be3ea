// Board discovery: the present interfaces of the board's class, as the Configuration
// Manager lists them at the moment of the call, and opening one of them by its index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace korvel {

std::vector<std::wstring> enumerate_device_paths(const platform::Guid& interface_class);

// The NUL-separated texts of a Configuration Manager list, the empty ones skipped;
// the scan runs to the end of the range.
std::vector<std::wstring> split_multi_sz(std::wstring_view list);

// The CR_ constant's name in lower case without its prefix, "invalid_rc" above 0x3B.
std::string_view configret_name(platform::ConfigRet result);

platform::Handle create_file(const std::wstring& path, std::uint32_t access, std::uint32_t share,
                             std::uint32_t disposition, std::uint32_t attributes);

// The open interface path of the board at `index`.
platform::Handle open_device(std::size_t index);

}  // namespace korvel
