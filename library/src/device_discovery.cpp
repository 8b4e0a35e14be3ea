/*
 * Finds the board's interfaces through the Configuration Manager and opens one of them.
 * enumerate_device_paths asks for the list's size, then for the list itself, checks each result
 * with check_configret, and splits the NUL-separated answer into paths with split_multi_sz.
 * open_device lists the paths anew at each call and opens the one at the index for shared reading
 * and writing through create_file. Failures leave as std::system_error: the Configuration
 * Manager's in the generic category, carrying the call's text and the result's name.
 */
#include "device_discovery.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

#include "driver_requests.h"
#include "failures.h"

namespace korvel {

namespace {

// Indexed by the result value; check_configret and configret_name both use its size as the bound.
constexpr std::array<std::string_view, 0x3C> configret_names{
    "success",
    "dflt",
    "out_of_memory",
    "invalid_pointer",
    "invalid_flag",
    "invalid_devnode",
    "invalid_res_des",
    "invalid_log_conf",
    "invalid_arbitrator",
    "invalid_nodelist",
    "devnode_has_reqs",
    "invalid_resourceid",
    "dlvxd_not_found",
    "no_such_devnode",
    "no_more_log_conf",
    "no_more_res_des",
    "already_such_devnode",
    "invalid_range_list",
    "invalid_range",
    "failure",
    "no_such_logical_dev",
    "create_blocked",
    "not_system_vm",
    "remove_vetoed",
    "apm_vetoed",
    "invalid_load_type",
    "buffer_small",
    "no_arbitrator",
    "no_registry_handle",
    "registry_error",
    "invalid_device_id",
    "invalid_data",
    "invalid_api",
    "devloader_not_ready",
    "need_restart",
    "no_more_hw_profiles",
    "device_not_there",
    "no_such_value",
    "wrong_type",
    "invalid_priority",
    "not_disableable",
    "free_resources",
    "query_vetoed",
    "cant_share_irq",
    "no_dependent",
    "same_resources",
    "no_such_registry_key",
    "invalid_machinename",
    "remote_comm_failure",
    "machine_unavailable",
    "no_cm_services",
    "access_denied",
    "call_not_implemented",
    "invalid_property",
    "device_interface_active",
    "no_such_device_interface",
    "invalid_reference_string",
    "invalid_conflict_list",
    "invalid_index",
    "invalid_structure_size",
};

constexpr std::string_view size_call =
    "CM_Get_Device_Interface_List_Size( &list_length, &guid, NULL, CM_GET_DEVICE_INTERFACE_LIST_PRESENT)";
constexpr std::string_view list_call =
    "CM_Get_Device_Interface_ListW(&guid, NULL, list.data(), list_length, CM_GET_DEVICE_INTERFACE_LIST_PRESENT)";

// Every Configuration Manager failure is the generic not-supported condition; the
// text tells which call failed and how.
void check_configret(platform::ConfigRet result, std::string_view call) {
    // A value past the table is reported by its number, so configret_name's invalid_rc fallback is
    // never reached from here.
    if (result >= configret_names.size()) {
        throw std::system_error(std::make_error_code(std::errc::not_supported),
                                fmt::format("Call to {} returned invalid value {}", call, result));
    }
    if (result != platform::cr_success) {
        throw std::system_error(std::make_error_code(std::errc::not_supported),
                                fmt::format("Call to {} failed with error {}", call, configret_name(result)));
    }
}

}  // namespace

std::vector<std::wstring> enumerate_device_paths(const platform::Guid& interface_class) {
    std::uint32_t length = 0;
    check_configret(platform::cm_get_device_interface_list_size(length, interface_class), size_call);
    // Asked once: a list that grows before it is read fails as buffer_small.
    std::vector<wchar_t> list(length);
    check_configret(platform::cm_get_device_interface_list(interface_class, list.data(), length), list_call);
    // The whole buffer is split, its terminating NULs included; they only end texts and add no
    // empty path.
    return split_multi_sz({list.data(), list.size()});
}

std::vector<std::wstring> split_multi_sz(std::wstring_view list) {
    std::vector<std::wstring> texts;
    while (!list.empty()) {
        // With no NUL left, find gives npos and the min clamps it to the rest's length, so the
        // last text is taken whole and length + 1 cannot wrap to 0. For example, L"a\0bc\0\0"
        // yields "a", then "bc", then an empty text that is skipped before the loop breaks.
        const auto length = std::min(list.find(L'\0'), list.size());
        if (length != 0) {
            texts.emplace_back(list.substr(0, length));
        }
        // Stops once the separator is the last character or no separator is left, since removing
        // length + 1 would then pass the end.
        if (length + 1 >= list.size()) {
            break;
        }
        list.remove_prefix(length + 1);
    }
    return texts;
}

std::string_view configret_name(platform::ConfigRet result) {
    return result < configret_names.size() ? configret_names[result] : "invalid_rc";
}

platform::Handle create_file(const std::wstring& path, std::uint32_t access, std::uint32_t share,
                             std::uint32_t disposition, std::uint32_t attributes) {
    // file_attribute_normal is always added to whatever attributes the caller passes.
    const auto handle = platform::create_file_w(path.c_str(), access, share, disposition,
                                                attributes | platform::file_attribute_normal);
    if (handle == platform::invalid_handle_value()) {
        fail_with_last_error("CreateFileW failed");
    }
    return handle;
}

platform::Handle open_device(std::size_t index) {
    // The list is read again here rather than taken from an earlier count, so the index refers to
    // the boards present at this call.
    const auto paths = enumerate_device_paths(guid_devinterface_korvel);
    if (index >= paths.size()) {
        fail(KR_RC_INVALID_DEVICE,
             fmt::format("Cannot retrieve device at index {}, only {} device(s) found on the system", index,
                         paths.size()));
    }
    const auto& path = paths[index];
    const auto handle = create_file(path, platform::generic_read | platform::generic_write,
                                    platform::file_share_read | platform::file_share_write,
                                    platform::open_existing, 0);
    if (handle == nullptr) {
        // The path in the system's file-name code page; a character without a form
        // there is a system error like any other.
        fail(KR_RC_INTERNAL_ERROR,
             fmt::format("Could not open device. Path was {}", platform::narrow_file_name(path)));
    }
    return handle;
}

}  // namespace korvel
