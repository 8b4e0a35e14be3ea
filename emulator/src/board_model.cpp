/*
 * Answers one board's driver requests under a single mutex. answer() checks a request message,
 * logs its number, matches its length to the request's shape and applies any configured fault;
 * otherwise perform() reads or changes the board state. The firmware update spans several calls: a
 * start makes the board busy, status polls move it to ready, chunks are appended in order, and
 * completion makes the gathered bytes the image and raises the firmware patch number. state()
 * returns a copy whose written chunks are rebuilt from the image and the pending bytes.
 */
#include "board_model.h"

#include "driver_requests.h"
#include "platform/wire.h"
#include "pll.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace korvel::emulator {
namespace {

static_assert(std::endian::native == std::endian::little,
              "records travel to and from the driver in memory order");

// The clock a board starts with: its PLL at 100 MHz.
constexpr kr_clock_t power_on_clock{KR_CLOCK_SOURCE_INTERNAL, 100'000'000};

// Makes the whole room of `bytes` writable in one system call. A page that is first
// written one chunk at a time costs a trap each, and traps are dear on virtual machines:
// they were most of an update's time. Only a hint: where the system cannot, or its headers
// (before glibc 2.35) do not know the request, the pages come one by one as before.
void populate_room([[maybe_unused]] std::vector<std::uint8_t>& bytes) {
#ifdef MADV_POPULATE_WRITE
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(bytes.data());
    // Rounds the start up and the end down to page boundaries, so only pages wholly inside the
    // reserved capacity are touched. With 4096-byte pages, start 0x1010 and capacity 10000: first
    // is 0x2000 and end is 0x3720 rounded down to 0x3000, so one page is populated.
    const auto first = (start + page - 1) & ~(page - 1);
    const auto end = (start + bytes.capacity()) & ~(page - 1);
    // A room that spans no whole page asks for nothing.
    if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#endif
}

// Copies only the text's bytes, with no terminator: a text exactly `size` bytes long fills the
// field, and bytes after a shorter text keep what the field held. Longer text throws instead of
// being cut.
void copy_text(char* field, std::size_t size, const std::string& text, const char* what) {
    if (text.size() > size) throw std::invalid_argument(std::string(what) + " is longer than 32 bytes: " + text);
    std::memcpy(field, text.data(), text.size());
}

// The braces zero the text field first, so a short version text ends up zero-padded.
kr_version_t version_record(const Version& version) {
    kr_version_t record{version.major, version.minor, version.patch, {}};
    copy_text(record.text, sizeof record.text, version.text, "a version text");
    return record;
}

// Finds the request number by trying every request's code in turn. An unknown code yields nothing,
// which answer() turns into ENOTTY.
std::optional<std::uint32_t> request_of(std::uint32_t code) {
    for (std::uint32_t n = 0; n < request_count; ++n) {
        if (ioctl_code(static_cast<Request>(n)) == code) return n;
    }
    return std::nullopt;
}

// Copies the object's raw bytes, so the payload span must be at least sizeof value long; answer()
// sizes it from the request's shape.
template <class T>
void put_bytes(std::span<std::uint8_t> payload, const T& value) {
    std::memcpy(payload.data(), &value, sizeof value);
}

// The board's three two-valued settings hold 0 or 1.
std::int32_t set_setting(std::uint32_t& setting, std::span<const std::uint8_t> input) {
    // The input's length was already matched to the request's shape in answer(), so four bytes are
    // there to read.
    const std::uint32_t value = wire::get_u32(input.data());
    // A value of 2 or more is refused and leaves the setting as it was.
    if (value > 1) return KR_RC_INVALID_DATA;
    setting = value;
    return KR_RC_SUCCESS;
}

std::int32_t set_clock(std::array<std::uint8_t, 16>& clock, std::span<const std::uint8_t> input) {
    // Field by field: the source may be any 32 bits, not only an enumerator.
    const std::uint32_t source = wire::get_u32(input.data());
    // Copied rather than read in place, because the frequency's bytes in the message need not be
    // aligned for an int64.
    std::int64_t frequency;
    std::memcpy(&frequency, input.data() + offsetof(kr_clock_t, frequency), sizeof frequency);
    if (source > KR_CLOCK_SOURCE_EXTERNAL) return KR_RC_INVALID_DATA;
    // Only the internal source is checked against the PLL; an external source is taken at any
    // frequency. A refused clock leaves the stored one unchanged.
    if (source == KR_CLOCK_SOURCE_INTERNAL && !pll_can_make(frequency)) return KR_RC_PLL_NOT_LOCKED;
    std::memcpy(clock.data(), input.data(), clock.size());
    return KR_RC_SUCCESS;
}

}  // namespace

// Throws std::invalid_argument if a version text or the serial number does not fit its field.
BoardModel::BoardModel(const BoardConfig& config)
    : prepare_time_(config.prepare_time), busy_polls_(config.busy_polls) {
    state_.driver_version = version_record(config.driver_version);
    state_.firmware_version = version_record(config.firmware_version);
    copy_text(state_.serial.data(), state_.serial.size(), config.serial, "the serial number");
    std::memcpy(state_.clock.data(), &power_on_clock, sizeof power_on_clock);
}

// The stored log may hold up to twice request_log_length numbers. The copy keeps only the newest
// request_log_length of them.
BoardState BoardModel::state() const {
    const std::lock_guard lock(mutex_);
    BoardState copy = state_;
    copy.chunks = written_chunks();
    auto& requests = copy.requests;
    if (requests.size() > request_log_length)
        requests.erase(requests.begin(), requests.end() - request_log_length);
    return copy;
}

// Runs `change` while holding the mutex, so `change` must not call this model's other members:
// they lock the same non-recursive mutex.
void BoardModel::modify(const std::function<void(BoardState&)>& change) {
    const std::lock_guard lock(mutex_);
    change(state_);
}

Faults BoardModel::faults() const {
    const std::lock_guard lock(mutex_);
    return faults_;
}

// Zeroes both counters, so remove_after_requests and remove_after_chunks count from the moment the
// new faults are set.
void BoardModel::set_faults(Faults faults) {
    const std::lock_guard lock(mutex_);
    faults_ = std::move(faults);
    answered_ = 0;
    chunks_ = 0;
}

std::chrono::milliseconds BoardModel::delay() const {
    const std::lock_guard lock(mutex_);
    return faults_.delay;
}

// Every reply starts as a zeroed header. fail() writes an errno value into its first word, and
// such a reply stops there.
void BoardModel::answer(std::span<const std::uint8_t> request, Reply& reply) {
    auto& message = reply.message;
    message.assign(wire::reply_header_size, 0);
    const auto fail = [&](int error) { wire::put_u32(message.data(), static_cast<std::uint32_t>(error)); };

    const std::lock_guard lock(mutex_);
    // Counted before any check, so malformed and unknown requests also count toward
    // remove_after_requests. With a limit of 3, the third request's reply sets unplug.
    ++answered_;
    reply.unplug = faults_.remove_after_requests && answered_ >= *faults_.remove_after_requests;

    if (request.size() < wire::request_header_size) return fail(EINVAL);
    const wire::RequestHeader header = wire::get_request_header(request.data());
    const auto number = request_of(header.code);
    if (!number) return fail(ENOTTY);
    // Trimmed by halves, so that remembering a request costs the same every time.
    if (state_.requests.size() == 2 * request_log_length)
        state_.requests.erase(state_.requests.begin(), state_.requests.begin() + request_log_length);
    state_.requests.push_back(*number);

    // The input must be exactly the shape's data length, and the client's output buffer must hold
    // the status word and the payload. For example, a request whose shape takes 4 data bytes but
    // arrives with 5 gets EINVAL.
    const RequestShape shape = request_shapes[*number];
    const auto input = request.subspan(wire::request_header_size);
    if (input.size() != shape.data || header.output_length < status_word_size + shape.payload)
        return fail(EINVAL);
    // An injected system error is logged like any request but never performed.
    if (const auto error = faults_.system_error.find(*number); error != faults_.system_error.end())
        return fail(error->second);

    // The payload area is zeroed and handed to perform() as a span just after the status word.
    message.resize(wire::reply_header_size + status_word_size + shape.payload, 0);
    const auto forced = faults_.status_word.find(*number);
    // A forced status skips perform() entirely, so the board state stays unchanged.
    const std::int32_t status =
        forced != faults_.status_word.end()
            ? forced->second
            : perform(*number, input, std::span(message).subspan(wire::reply_header_size + status_word_size));
    wire::put_u32(message.data() + wire::reply_header_size, static_cast<std::uint32_t>(status));
    // Any status other than success drops the payload, so only the status word follows the header.
    if (status != KR_RC_SUCCESS) message.resize(wire::reply_header_size + status_word_size);
    // Applied last and whatever the status: the part after the header is cut or zero-padded to
    // exactly that many bytes.
    if (const auto bytes = faults_.reply_bytes.find(*number); bytes != faults_.reply_bytes.end())
        message.resize(wire::reply_header_size + bytes->second, 0);

    // Checked after the request, so the chunk write that reaches the limit is still answered
    // before the board goes.
    reply.unplug = reply.unplug || (faults_.remove_after_chunks && chunks_ >= *faults_.remove_after_chunks);
}

// Each case either fills `payload` or changes the state and returns a driver status. A number
// outside the switch falls through to KR_RC_INVALID_DATA.
std::int32_t BoardModel::perform(std::uint32_t request, std::span<const std::uint8_t> input,
                                 std::span<std::uint8_t> payload) {
    switch (static_cast<Request>(request)) {
        case Request::get_driver_version:
            put_bytes(payload, state_.driver_version);
            return KR_RC_SUCCESS;
        case Request::get_firmware_version:
            put_bytes(payload, state_.firmware_version);
            return KR_RC_SUCCESS;
        // Leaves the written chunks and pending bytes alone; only update_reset clears them.
        case Request::update_start_async:
            state_.update_status = KR_UPDATE_STATUS_BUSY;
            state_.update_error = KR_RC_SUCCESS;
            update_started_ = std::chrono::steady_clock::now();
            busy_polls_seen_ = 0;
            return KR_RC_SUCCESS;
        case Request::update_get_status: {
            const kr_update_status_t status = poll_update();
            // The payload holds the status at byte 0 and the update error at byte 4.
            wire::put_u32(payload.data(), static_cast<std::uint32_t>(status));
            wire::put_u32(payload.data() + 4, static_cast<std::uint32_t>(state_.update_error));
            return KR_RC_SUCCESS;
        }
        case Request::update_write:
            return write_chunk(input);
        case Request::update_complete:
            return complete_update();
        // Forgets every written chunk but keeps the image of the last completion.
        case Request::update_reset:
            state_.update_status = KR_UPDATE_STATUS_IDLE;
            state_.update_error = KR_RC_SUCCESS;
            chunk_lengths_.clear();
            received_ = 0;
            incoming_ = {};
            return KR_RC_SUCCESS;
        case Request::get_id_led_state:
            wire::put_u32(payload.data(), state_.id_led_state);
            return KR_RC_SUCCESS;
        case Request::set_id_led_state:
            return set_setting(state_.id_led_state, input);
        case Request::get_trigger_polarity:
            wire::put_u32(payload.data(), state_.trigger_polarity);
            return KR_RC_SUCCESS;
        case Request::set_trigger_polarity:
            return set_setting(state_.trigger_polarity, input);
        case Request::get_trigger_status:
            wire::put_u32(payload.data(), state_.trigger_status);
            return KR_RC_SUCCESS;
        case Request::set_trigger_status:
            return set_setting(state_.trigger_status, input);
        case Request::get_clock:
            put_bytes(payload, state_.clock);
            return KR_RC_SUCCESS;
        case Request::set_clock:
            return set_clock(state_.clock, input);
        case Request::ad9516_reg_write: {
            // Bytes 0 to 3 hold the register address, byte 4 the value.
            const std::uint32_t address = wire::get_u32(input.data());
            // Reads and writes share this bound: an address past the register array returns
            // KR_RC_INVALID_DATA.
            if (address >= state_.ad9516_registers.size()) return KR_RC_INVALID_DATA;
            state_.ad9516_registers[address] = input[4];
            return KR_RC_SUCCESS;
        }
        case Request::ad9516_reg_read: {
            const std::uint32_t address = wire::get_u32(input.data());
            if (address >= state_.ad9516_registers.size()) return KR_RC_INVALID_DATA;
            payload[0] = state_.ad9516_registers[address];
            return KR_RC_SUCCESS;
        }
        case Request::get_serial:
            put_bytes(payload, state_.serial);
            return KR_RC_SUCCESS;
    }
    return KR_RC_INVALID_DATA;
}

// A started update stays busy for the configured time and polls, then awaits the image,
// unless a fault decides otherwise.
kr_update_status_t BoardModel::poll_update() {
    // Only a busy board counts polls and can change status; any other status is returned as it
    // stands.
    if (state_.update_status != KR_UPDATE_STATUS_BUSY) return state_.update_status;
    ++busy_polls_seen_;
    switch (faults_.update) {
        case UpdateFault::stay_busy:
            break;
        case UpdateFault::go_idle:
            state_.update_status = KR_UPDATE_STATUS_IDLE;
            break;
        case UpdateFault::fail:
            state_.update_status = KR_UPDATE_STATUS_FAILED;
            state_.update_error = faults_.update_error;
            break;
        case UpdateFault::none:
            // Needs both more polls than configured and the prepare time elapsed. With busy_polls_
            // at 2, the first two polls stay busy whatever the time, and the third turns ready
            // only once the time has passed.
            if (busy_polls_seen_ > busy_polls_ &&
                std::chrono::steady_clock::now() - update_started_ >= prepare_time_)
                state_.update_status = update_status_ready;
            break;
    }
    return state_.update_status;
}

// Chunks come in order: each starts where the image received so far ends.
std::int32_t BoardModel::write_chunk(std::span<const std::uint8_t> input) {
    // Chunks are taken only while the board is ready, so a start and enough polls must come first.
    if (state_.update_status != update_status_ready) return KR_RC_UPDATE_INVALID_STATUS;
    const std::uint32_t offset = wire::get_u32(input.data() + offsetof(kr_update_chunk_t, offset));
    const std::uint32_t length = wire::get_u32(input.data() + offsetof(kr_update_chunk_t, length));
    // The length must be between 1 and the size of the chunk's data array. After chunks of 100 and
    // 50 bytes, only offset 150 is accepted, so resending the chunk at offset 100 is refused.
    if (length < 1 || length > sizeof kr_update_chunk_t::data || offset != received_) return KR_RC_INVALID_DATA;
    const auto data = input.subspan(offsetof(kr_update_chunk_t, data), length);
    // A new image is most likely as long as the last: room for that from the first chunk
    // saves copying as it grows.
    if (incoming_.empty()) {
        // The first image reserves nothing, since the image is still empty.
        incoming_.reserve(state_.image.size());
        populate_room(incoming_);
    }
    incoming_.insert(incoming_.end(), data.begin(), data.end());
    chunk_lengths_.push_back(length);
    received_ += length;
    // Counts toward remove_after_chunks; only set_faults zeroes it, never an update reset.
    ++chunks_;
    return KR_RC_SUCCESS;
}

// Rebuilds each written chunk from its stored length. The bytes come from the image while the
// offset lies before the completed part, and from the pending bytes after it. After 100- and
// 50-byte chunks, a completion, then a 30-byte chunk: completed is 180 - 30 = 150, so the third
// chunk at offset 150 reads pending byte 0.
std::vector<kr_update_chunk_t> BoardModel::written_chunks() const {
    std::vector<kr_update_chunk_t> chunks(chunk_lengths_.size());
    const std::size_t completed = static_cast<std::size_t>(received_) - incoming_.size();
    std::size_t offset = 0;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        kr_update_chunk_t& chunk = chunks[i];
        chunk.offset = static_cast<std::uint32_t>(offset);
        chunk.length = chunk_lengths_[i];
        const std::span<const std::uint8_t> bytes =
            offset < completed ? std::span<const std::uint8_t>(state_.image).subspan(std::min(offset, state_.image.size()))
                               : std::span<const std::uint8_t>(incoming_).subspan(offset - completed);
        // Copies at most what the source still holds, so a chunk with too few source bytes keeps
        // zeros for the rest.
        std::copy_n(bytes.begin(), std::min<std::size_t>(chunk.length, bytes.size()), chunk.data);
        offset += chunk.length;
    }
    return chunks;
}

// The image takes effect: the board now runs a firmware one patch level up.
std::int32_t BoardModel::complete_update() {
    // A second completion needs a fresh start and polls, because completion leaves the board idle.
    if (state_.update_status != update_status_ready) return KR_RC_UPDATE_INVALID_STATUS;
    // Chunks written before an earlier completion, with no reset since, open this image
    // too; the image of that completion holds them.
    const std::size_t earlier =
        std::min(static_cast<std::size_t>(received_) - incoming_.size(), state_.image.size());
    incoming_.insert(incoming_.begin(), state_.image.begin(), state_.image.begin() + earlier);
    state_.image = std::move(incoming_);
    // Emptied, so the next chunk reserves room again from the new image's size.
    incoming_ = {};
    ++state_.updates_completed;
    kr_version_t& version = state_.firmware_version;
    ++version.patch;
    // Zeroed first, so the bytes after the new text are zero; snprintf cuts a text that would
    // overflow the field.
    std::memset(version.text, 0, sizeof version.text);
    std::snprintf(version.text, sizeof version.text, "%u.%u.%u", version.major, version.minor, version.patch);
    state_.update_status = KR_UPDATE_STATUS_IDLE;
    return KR_RC_SUCCESS;
}

}  // namespace korvel::emulator
