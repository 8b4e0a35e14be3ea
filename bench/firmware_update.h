// The update the benchmarks time: a 16 MiB image in chunks of 1024 bytes, after a reset,
// a start and one status poll, and followed by completion.
#pragma once

#include <korvel.h>

#include <cstddef>

inline constexpr std::size_t update_image_bytes = std::size_t{16} << 20;
inline constexpr std::size_t update_chunk_bytes = 1024;
// The requests of one update: reset, start, a poll that finds the board ready (the
// emulator's boards need no preparation time), the chunks, completion.
inline constexpr std::size_t update_requests = 3 + update_image_bytes / update_chunk_bytes + 1;
// The messages of a chunk's request (header and record) and of its reply (result word
// and status word), the sizes of the bare round trips an update stands beside.
inline constexpr std::size_t chunk_request_bytes = 8 + sizeof(kr_update_chunk_t);
inline constexpr std::size_t chunk_reply_bytes = 4 + 4;
