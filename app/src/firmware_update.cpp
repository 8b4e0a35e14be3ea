#include "firmware_update.h"

#include "image_file.h"
#include "kr.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <thread>
#include <utility>

namespace {

// Chunk offsets are 32-bit and counted as a signed number.
constexpr std::uint64_t max_image_size = std::numeric_limits<std::int32_t>::max();

kr::Result<std::uint64_t> within_limit(kr::Result<std::uint64_t> size) {
    if (size && *size > max_image_size) {
        return std::unexpected(kr::Error(kr::ImageTooLarge{*size}));
    }
    return size;
}

// Polls the update status every millisecond while the board is busy.
kr::Result<> wait_until_ready(const kr::DeviceHandle& device) {
    for (;;) {
        auto polled = kr::device_update_get_status(device);
        if (!polled) {
            return kr::failure_of(polled);
        }
        const auto [status, error] = *polled;
        switch (status) {
        case KR_UPDATE_STATUS_BUSY:
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            break;
        case KR_UPDATE_STATUS_IDLE:
            return std::unexpected(kr::make_error(KR_RC_FAILED).context("Invalid 'idle' update status"));
        case KR_UPDATE_STATUS_FAILED:
            // A library error always carries a failure code, even when the board gives none.
            return std::unexpected(
                kr::make_error(error != 0 ? error : KR_RC_FAILED).context("Update status is failed"));
        default:
            return {};
        }
    }
}

// The file holds more than the `size` it had when the update started.
kr::Error grown_image(const ImageFile& file, std::uint64_t size) {
    auto now = file.length();
    if (!now) {
        return std::move(now.error());
    }
    return kr::Error(kr::ImageSizeChanged{size, *now});
}

// A user who quit during the update was warned already: then there is nothing to say.
bool window_closed(const kr::Error& error) {
    const auto* refused = std::get_if<kr::SinkError>(&error.cause());
    return refused != nullptr && refused->closed;
}

kr::Result<> write_image(const kr::DeviceHandle& device, ImageFile& file, std::uint64_t size, EventSink& sink) {
    if (auto reset = kr::device_update_reset(device); !reset) {
        return reset;
    }
    if (auto started = kr::device_update_start_async(device); !started) {
        return started;
    }
    if (auto ready = wait_until_ready(device); !ready) {
        return ready;
    }
    std::int32_t offset = 0;
    kr_update_chunk_t chunk;
    for (;;) {
        std::memset(&chunk, 0, sizeof chunk);
        auto n = file.read(chunk.data);
        if (!n) {
            return kr::failure_of(n);
        }
        // Exactly the bytes the file held when the update started go to the board: a
        // file that shrank or grew since then would be flashed short or cut off.
        const auto sent = static_cast<std::uint64_t>(offset);
        if (*n == 0) {
            if (sent != size) {
                return std::unexpected(kr::Error(kr::ImageSizeChanged{size, sent}));
            }
            return kr::device_update_complete(device);
        }
        if (*n > size - sent) {
            return std::unexpected(grown_image(file, size));
        }
        chunk.offset = static_cast<std::uint32_t>(offset);
        chunk.length = static_cast<std::uint32_t>(*n);
        if (auto written = kr::device_update_write(device, chunk); !written) {
            return written;
        }
        offset += static_cast<std::int32_t>(*n);
        if (auto posted = sink.submit_command(progress_command(static_cast<double>(offset) / static_cast<double>(size)));
            !posted) {
            return posted;
        }
    }
}

}  // namespace

kr::Result<> update_firmware(const std::filesystem::path& path, std::uint64_t index, EventSink& sink) {
    // What the path names is judged before anything opens it, and an image too large is
    // refused without being read.
    if (auto named = within_limit(ImageFile::size_at(path)); !named) {
        return kr::failure_of(named);
    }
    auto file = ImageFile::open(path);
    if (!file) {
        return kr::failure_of(file);
    }
    // The open file's own size: the path may name another file by now.
    auto length = within_limit(file->length());
    if (!length) {
        return kr::failure_of(length);
    }
    const std::uint64_t size = *length;
    if (auto posted = sink.submit_command(progress_command(0.0)); !posted) {
        return posted;
    }
    auto device = kr::device_open(index);
    if (!device) {
        return kr::failure_of(device);
    }
    // The board is released before the file is closed, on every way out.
    return write_image(*device, *file, size, sink);
}

void firmware_update_thread(std::filesystem::path path, std::uint64_t index, std::unique_ptr<EventSink> sink) {
    auto outcome = update_firmware(path, index, *sink);
    auto posted = sink->submit_command(complete_command(std::move(outcome)));
    if (!posted && !window_closed(posted.error())) {
        std::fputs("Could not submit command\n", stderr);
    }
}
