// The folders the emulator serves into: made private when missing, and refused when
// the library's stand-in would not trust them.
#pragma once

#include <filesystem>

namespace korvel::emulator {

// Creates the folder with mode 0700 when it is missing (its parent must exist), then
// throws std::runtime_error unless it is a real folder of the calling user that group
// and others cannot write.
void prepare_serving_folder(const std::filesystem::path& folder);

}  // namespace korvel::emulator
