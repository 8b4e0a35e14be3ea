// The platform operations on the real Win32 calls: the Configuration Manager lists the
// board interfaces, the driver is reached through its interface file. GetLastError
// numbers are what the system category holds on Windows, so they pass through as is.
#include "platform/platform.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cfgmgr32.h>

#include <cstring>
#include <system_error>
#include <type_traits>

namespace korvel::platform {

// The layer's own names stand for these values; a wrong one would reach the system as is.
static_assert(std::is_same_v<Handle, HANDLE>);
static_assert(cr_success == CR_SUCCESS);
static_assert(cr_out_of_memory == CR_OUT_OF_MEMORY);
static_assert(cr_buffer_small == CR_BUFFER_SMALL);
static_assert(cr_invalid_data == CR_INVALID_DATA);
static_assert(cr_access_denied == CR_ACCESS_DENIED);
static_assert(generic_read == GENERIC_READ);
static_assert(generic_write == GENERIC_WRITE);
static_assert(file_share_read == FILE_SHARE_READ);
static_assert(file_share_write == FILE_SHARE_WRITE);
static_assert(open_existing == OPEN_EXISTING);
static_assert(file_attribute_normal == FILE_ATTRIBUTE_NORMAL);

namespace {

// The Configuration Manager takes a non-const GUID, so each call gets its own copy.
GUID to_win32(const Guid& guid) {
    GUID out{};
    out.Data1 = guid.data1;
    out.Data2 = guid.data2;
    out.Data3 = guid.data3;
    std::memcpy(out.Data4, guid.data4, sizeof out.Data4);
    return out;
}

}  // namespace

ConfigRet cm_get_device_interface_list_size(std::uint32_t& length, const Guid& interface_class) {
    GUID guid = to_win32(interface_class);
    ULONG characters = 0;
    const CONFIGRET result = CM_Get_Device_Interface_List_SizeA(
        &characters, &guid, nullptr, CM_GET_DEVICE_INTERFACE_LIST_PRESENT);
    length = characters;
    return result;
}

ConfigRet cm_get_device_interface_list(const Guid& interface_class, wchar_t* buffer, std::uint32_t length) {
    GUID guid = to_win32(interface_class);
    return CM_Get_Device_Interface_ListW(&guid, nullptr, buffer, length, CM_GET_DEVICE_INTERFACE_LIST_PRESENT);
}

Handle create_file_w(const wchar_t* path, std::uint32_t access, std::uint32_t share,
                     std::uint32_t disposition, std::uint32_t attributes) {
    return CreateFileW(path, access, share, nullptr, disposition, attributes, nullptr);
}

bool device_io_control(Handle handle, std::uint32_t code, const void* in, std::uint32_t in_length,
                       void* out, std::uint32_t out_length, std::uint32_t* returned) {
    // Without an overlapped structure the system insists on a place for the count.
    DWORD count = 0;
    const BOOL done = DeviceIoControl(handle, code, const_cast<void*>(in), in_length, out, out_length,
                                      &count, nullptr);
    if (returned != nullptr) {
        *returned = count;
    }
    return done != FALSE;
}

bool close_handle(Handle handle) { return CloseHandle(handle) != FALSE; }

std::uint32_t get_last_error() { return GetLastError(); }

// MinGW's std::filesystem writes narrow paths in UTF-8 but reads them in the ANSI code
// page, so the conversion is made here, the way the narrow file calls read it back.
std::string narrow_file_name(const std::filesystem::path& path) {
    const std::wstring& wide = path.native();
    if (wide.empty()) return {};
    const UINT code_page = AreFileApisANSI() ? GetACP() : GetOEMCP();
    // UTF-8 has a form for every character and takes no default-character flag.
    const bool utf8 = code_page == CP_UTF8;
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL lossy = FALSE;
    const auto convert = [&](char* out, int room) {
        return WideCharToMultiByte(code_page, flags, wide.data(), static_cast<int>(wide.size()), out, room,
                                   nullptr, utf8 ? nullptr : &lossy);
    };
    const int size = convert(nullptr, 0);
    if (size == 0) {
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "WideCharToMultiByte");
    }
    if (lossy) {
        throw std::system_error(ERROR_NO_UNICODE_TRANSLATION, std::system_category(), "WideCharToMultiByte");
    }
    std::string narrow(static_cast<std::size_t>(size), '\0');
    convert(narrow.data(), size);
    return narrow;
}

}  // namespace korvel::platform
