// Korvel.dll's version resource, as Explorer and installers read it, against the version
// the library reports.
#include <gtest/gtest.h>

#include <korvel.h>

#include <string>
#include <vector>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace {

// Reads the whole version resource of the Korvel.dll loaded in this process. Any failure returns
// an empty vector: module not loaded, a path that fills MAX_PATH and so may be cut short, or a
// failed size or read. The caller's single empty check therefore covers them all.
std::vector<char> version_resource_of_korvel() {
    wchar_t path[MAX_PATH];
    const HMODULE korvel = GetModuleHandleW(L"Korvel.dll");
    const DWORD length = korvel != nullptr ? GetModuleFileNameW(korvel, path, MAX_PATH) : 0;
    if (length == 0 || length >= MAX_PATH) {
        return {};
    }
    DWORD ignored = 0;
    // GetFileVersionInfoSizeW gives 0 on failure, which leaves the vector empty and returns early
    // on the next line.
    std::vector<char> resource(GetFileVersionInfoSizeW(path, &ignored));
    if (resource.empty() || !GetFileVersionInfoW(path, 0, static_cast<DWORD>(resource.size()), resource.data())) {
        return {};
    }
    return resource;
}

std::wstring string_value(std::vector<char>& resource, const std::wstring& name) {
    void* value = nullptr;
    UINT length = 0;
    const std::wstring key = L"\\StringFileInfo\\040904B0\\" + name;
    if (!VerQueryValueW(resource.data(), key.c_str(), &value, &length) || length == 0) {
        return L"(none)";
    }
    // For string values the length counts characters including the terminating null, so length - 1
    // drops it. "(none)" stands for a missing or empty value, so that a mismatch still shows
    // readably in the assertion message.
    return std::wstring(static_cast<const wchar_t*>(value), length - 1);
}

TEST(VersionResource, KorvelDllCarriesTheLibrarysVersionAndNames) {
    kr_version_t library{};
    ASSERT_EQ(kr_get_library_version(&library), KR_RC_SUCCESS);
    auto resource = version_resource_of_korvel();
    ASSERT_FALSE(resource.empty()) << "Korvel.dll has no version resource";

    void* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(resource.data(), L"\\", &fixed, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    const auto& info = *static_cast<const VS_FIXEDFILEINFO*>(fixed);
    // MAKELONG puts its second argument in the high word. For 1.0.2 this gives 0x00010000 for the
    // MS half and 0x00020000 for the LS half, with the fourth field 0.
    EXPECT_EQ(info.dwFileVersionMS, MAKELONG(library.minor, library.major));
    EXPECT_EQ(info.dwFileVersionLS, MAKELONG(0, library.patch));
    EXPECT_EQ(info.dwProductVersionMS, info.dwFileVersionMS);
    EXPECT_EQ(info.dwProductVersionLS, info.dwFileVersionLS);
    EXPECT_EQ(info.dwFileType, static_cast<DWORD>(VFT_DLL));

    const std::string text = library.text;
    EXPECT_EQ(text, "1.0.2");
    // Both version strings must equal the reported text widened character by character, which
    // holds only while that text is ASCII.
    const struct {
        const wchar_t* name;
        std::wstring value;
    } strings[] = {
        {L"FileVersion", std::wstring(text.begin(), text.end())},
        {L"ProductVersion", std::wstring(text.begin(), text.end())},
        {L"FileDescription", L"Korvel clock and trigger board library"},
        {L"ProductName", L"Korvel"},
        {L"OriginalFilename", L"Korvel.dll"},
    };
    for (const auto& expected : strings) {
        EXPECT_EQ(string_value(resource, expected.name), expected.value) << expected.name;
    }
}

}  // namespace
