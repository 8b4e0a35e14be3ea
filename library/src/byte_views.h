// A record or value seen as the bytes that go to the driver or come back from it.
#pragma once

#include <cstddef>
#include <span>

namespace korvel {

template <class T>
std::span<const std::byte> bytes_of(const T& value) {
    return std::as_bytes(std::span(&value, 1));
}

template <class T>
std::span<std::byte> place_of(T& value) {
    return std::as_writable_bytes(std::span(&value, 1));
}

}  // namespace korvel
