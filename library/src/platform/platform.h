// The operating-system calls the library makes, shaped after the Win32 calls they stand
// for. win32.cpp makes the real calls; posix.cpp is the Linux stand-in that reaches
// emulated boards over Unix-domain sockets. White-box tests link a fake in their place.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace korvel::platform {

using Handle = void*;

// INVALID_HANDLE_VALUE: what create_file_w returns on failure. A null handle is a
// different, valid-looking answer that the library refuses on its own.
inline Handle invalid_handle_value() { return reinterpret_cast<Handle>(~std::uintptr_t{0}); }

struct Guid {
    std::uint32_t data1;
    std::uint16_t data2;
    std::uint16_t data3;
    std::uint8_t data4[8];
};

// Configuration Manager results (CONFIGRET).
using ConfigRet = std::uint32_t;
inline constexpr ConfigRet cr_success = 0x00;
inline constexpr ConfigRet cr_out_of_memory = 0x02;
inline constexpr ConfigRet cr_buffer_small = 0x1A;
inline constexpr ConfigRet cr_invalid_data = 0x1F;
inline constexpr ConfigRet cr_access_denied = 0x33;

// CreateFileW flags.
inline constexpr std::uint32_t generic_read = 0x80000000u;
inline constexpr std::uint32_t generic_write = 0x40000000u;
inline constexpr std::uint32_t file_share_read = 0x1u;
inline constexpr std::uint32_t file_share_write = 0x2u;
inline constexpr std::uint32_t open_existing = 3u;
inline constexpr std::uint32_t file_attribute_normal = 0x80u;

// CM_Get_Device_Interface_List_SizeA(&length, &guid, NULL, CM_GET_DEVICE_INTERFACE_LIST_PRESENT):
// characters the present-interface list needs, its closing NUL included.
ConfigRet cm_get_device_interface_list_size(std::uint32_t& length, const Guid& interface_class);

// CM_Get_Device_Interface_ListW(&guid, NULL, buffer, length, CM_GET_DEVICE_INTERFACE_LIST_PRESENT):
// the paths, each ended by a NUL, the whole ended by one more; cr_buffer_small when
// length is too short for the list as it is now.
ConfigRet cm_get_device_interface_list(const Guid& interface_class, wchar_t* buffer, std::uint32_t length);

// CreateFileW(path, access, share, NULL, disposition, attributes, NULL).
Handle create_file_w(const wchar_t* path, std::uint32_t access, std::uint32_t share,
                     std::uint32_t disposition, std::uint32_t attributes);

// DeviceIoControl(handle, code, in, in_length, out, out_length, &returned, NULL), synchronous.
bool device_io_control(Handle handle, std::uint32_t code, const void* in, std::uint32_t in_length,
                       void* out, std::uint32_t out_length, std::uint32_t* returned);

// CloseHandle(handle).
bool close_handle(Handle handle);

// GetLastError(): the calling thread's error code of its last failed call above.
std::uint32_t get_last_error();

// The path as narrow text in the code page the system uses for file names, the one the
// narrow C runtime calls read; a character without a form there throws std::system_error.
std::string narrow_file_name(const std::filesystem::path& path);

}  // namespace korvel::platform
