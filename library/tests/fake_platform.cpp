/*
 * Routes each korvel::platform call that a white-box test makes to a replaceable std::function in
 * one file-scope Platform, so the test can script every reply. platform() hands that object out so
 * a test can overwrite single hooks, and reset() rebuilds it from defaults(). The korvel::platform
 * wrappers pass their arguments through unchanged and return whatever the hook returns.
 */
#include "fake_platform.h"

namespace korvel::fake {

namespace {

Platform defaults() {
    Platform p;
    // Reports a one-character list, which is room for nothing but the terminating L'\0' of an
    // empty list.
    p.list_size = [](std::uint32_t& length, const platform::Guid&) {
        length = 1;
        return platform::cr_success;
    };
    // Writes that lone terminator when given at least one character, so the size and list hooks
    // together describe a list with no interfaces.
    p.list = [](const platform::Guid&, wchar_t* buffer, std::uint32_t length) {
        if (length < 1) {
            return platform::cr_buffer_small;
        }
        buffer[0] = L'\0';
        return platform::cr_success;
    };
    p.create_file = [](const wchar_t*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {
        return platform::invalid_handle_value();
    };
    p.io_control = [](platform::Handle, std::uint32_t, const void*, std::uint32_t, void*, std::uint32_t,
                      std::uint32_t*) { return false; };
    p.close = [](platform::Handle) { return true; };
    // Each failing default reports this same last error, 2, whichever call failed.
    p.last_error = [] { return std::uint32_t{2}; };
    return p;
}

// Built once when the program starts; hooks a test changes stay in place for later tests in the
// same process until reset() runs.
Platform hooks = defaults();

}  // namespace

Platform& platform() { return hooks; }

void reset() { hooks = defaults(); }

}  // namespace korvel::fake

namespace korvel::platform {

ConfigRet cm_get_device_interface_list_size(std::uint32_t& length, const Guid& interface_class) {
    return fake::hooks.list_size(length, interface_class);
}

ConfigRet cm_get_device_interface_list(const Guid& interface_class, wchar_t* buffer, std::uint32_t length) {
    return fake::hooks.list(interface_class, buffer, length);
}

Handle create_file_w(const wchar_t* path, std::uint32_t access, std::uint32_t share, std::uint32_t disposition,
                     std::uint32_t attributes) {
    return fake::hooks.create_file(path, access, share, disposition, attributes);
}

bool device_io_control(Handle handle, std::uint32_t code, const void* in, std::uint32_t in_length, void* out,
                       std::uint32_t out_length, std::uint32_t* returned) {
    return fake::hooks.io_control(handle, code, in, in_length, out, out_length, returned);
}

bool close_handle(Handle handle) { return fake::hooks.close(handle); }

std::uint32_t get_last_error() { return fake::hooks.last_error(); }

// Returns the path's native narrow string without converting it.
std::string narrow_file_name(const std::filesystem::path& path) { return path.string(); }

}  // namespace korvel::platform
