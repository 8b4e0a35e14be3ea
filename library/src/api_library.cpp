// Exported: the library's version, the board count, open and close.
#include <korvel.h>

#include <memory>
#include <new>

#include "bounded_copy.h"
#include "device.h"
#include "device_discovery.h"
#include "driver_requests.h"
#include "export_frame.h"
#include "failures.h"
#include "korvel_version.h"

using namespace korvel;

// The record is built whole in a local and assigned in one step, its text NUL-padded by
// bounded_copy to the field's size.
kr_rc_t kr_get_library_version(kr_version_t* version) {
    return export_frame(__func__, [&] {
        require_output(version, "version is null");
        kr_version_t library{KORVEL_VERSION_MAJOR, KORVEL_VERSION_MINOR, KORVEL_VERSION_PATCH, {}};
        bounded_copy(KORVEL_VERSION_TEXT, library.text, sizeof library.text);
        *version = library;
    });
}

// Each call lists the interfaces anew, so the count holds only for that moment, and a board added
// or removed later shifts what kr_device_open finds at an index.
kr_rc_t kr_get_device_count(size_t* count) {
    return export_frame(__func__, [&] {
        require_output(count, "Count is null");
        *count = enumerate_device_paths(guid_devinterface_korvel).size();
    });
}

kr_rc_t kr_device_open(size_t index, kr_device** device) {
    return export_frame(__func__, [&] {
        require_output(device, "handle is null");
        // The unique_ptr frees the object if open_device raises. *device is written only after the
        // handle is stored, so a failed open leaves the caller's pointer untouched.
        std::unique_ptr<kr_device> opened(new (std::nothrow) kr_device{});
        if (!opened) {
            fail(KR_RC_NO_MEMORY, "Could not allocate kr_device");
        }
        opened->handle = open_device(index);
        *device = opened.release();
    });
}

kr_rc_t kr_device_close(kr_device* device) {
    return export_frame(__func__, [&] {
        // A handle that does not close stays the caller's, open and usable.
        if (!platform::close_handle(device->handle)) {
            fail_with_last_error("CloseHandle");
        }
        delete device;
    });
}
