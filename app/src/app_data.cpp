/*
 * Equality and change tests for the window's data, and the making of error slots. same compares
 * every displayed field, compares progress by its bits and compares the error by pointer. This
 * works because make_error_slot always allocates a fresh slot, so clearing an error still counts
 * as a change.
 */
#include "app_data.h"

#include <bit>
#include <cstdint>

// Compared member by member, so the padding bytes of kr_clock_t never affect the result.
bool operator==(const kr_clock_t& a, const kr_clock_t& b) {
    return a.source == b.source && a.frequency == b.frequency;
}

ErrorSlot make_error_slot() {
    // Each call allocates anew, so two empty slots are still different pointers.
    return std::make_shared<const std::optional<kr::Error>>();
}

ErrorSlot make_error_slot(kr::Error error) {
    return std::make_shared<const std::optional<kr::Error>>(std::move(error));
}

namespace {

bool same(const KorvelAppUpdateState& a, const KorvelAppUpdateState& b) {
    const auto* updating_a = std::get_if<Updating>(&a);
    const auto* updating_b = std::get_if<Updating>(&b);
    // If either side is Idle, they are the same only when both are Idle.
    if (updating_a == nullptr || updating_b == nullptr) {
        return updating_a == updating_b;
    }
    // 0.0 and -0.0 differ, and a NaN progress equals itself.
    return std::bit_cast<std::uint64_t>(updating_a->progress) == std::bit_cast<std::uint64_t>(updating_b->progress);
}

}  // namespace

bool same(const KorvelAppData& a, const KorvelAppData& b) {
    return a.device_count == b.device_count && a.library_version == b.library_version &&
           same(a.update_state, b.update_state) && a.current_state == b.current_state &&
           a.pending_state == b.pending_state && a.error == b.error;
}

bool is_updating(const KorvelAppData& data) {
    return std::holds_alternative<Updating>(data.update_state);
}

std::string error_text(const KorvelAppData& data) {
    // A null slot and an empty slot both give empty text.
    if (data.error == nullptr || !data.error->has_value()) {
        return {};
    }
    return (*data.error)->to_string();
}
