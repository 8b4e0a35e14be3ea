// strncpy's contract without its name: copy a text field into `bound` bytes of a
// caller's buffer, NUL-padded, unterminated when the text fills them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>

namespace korvel {

inline void bounded_copy(std::span<const char> text, char* target, std::size_t bound) {
    const auto source = text.first(std::min(bound, text.size()));
    const auto copied = std::copy(source.begin(), std::find(source.begin(), source.end(), '\0'), target);
    std::fill(copied, target + bound, '\0');
}

}  // namespace korvel
