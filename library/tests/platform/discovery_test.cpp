// The stand-in's Configuration Manager: which socket files of the class folder it lists,
// in which order, and which folders it refuses to look into.
#include "driver_requests.h"
#include "platform.h"
#include "posix_folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;
namespace platform = korvel::platform;

namespace {

constexpr auto& guid = korvel::guid_devinterface_korvel;

// The runtime folder comes from the environment, which this test program's main points at a fresh
// folder of its own.
fs::path base() { return fs::path(std::getenv("XDG_RUNTIME_DIR")) / "korvel"; }
fs::path class_folder() { return base() / "{2CFB54E9-A1BB-4A3C-9252-CA9B7E95B2E5}"; }

void make_folder(const fs::path& folder, mode_t mode = 0700) {
    ASSERT_EQ(::mkdir(folder.c_str(), mode), 0) << folder;
    // chmod after mkdir because the umask masks mkdir's mode: under umask 022, 0720 would become
    // 0700 and lose the group write bit that some cases need.
    ASSERT_EQ(::chmod(folder.c_str(), mode), 0);
}

// A socket file, as a server leaves it once bound.
void make_socket(const fs::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must hold the path plus its terminating zero, which the zeroed address supplies.
    ASSERT_LT(path.native().size(), sizeof address.sun_path);
    path.native().copy(address.sun_path, path.native().size());
    // The descriptor is closed right after bind, leaving a socket file that nobody listens on; the
    // listing only looks at the file.
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
    ::close(fd);
}

struct Listing {
    platform::ConfigRet size_result;
    platform::ConfigRet list_result;
    // 0xDEAD shows whether the size call wrote the length at all.
    std::uint32_t length = 0xDEAD;
    std::vector<wchar_t> buffer;
};

Listing list(std::uint32_t slack = 0) {
    Listing listing;
    listing.size_result = platform::cm_get_device_interface_list_size(listing.length, guid);
    // If the size call fails, a fixed 8 characters still give the list call a buffer, so its
    // result is recorded as well.
    const std::uint32_t length = listing.size_result == platform::cr_success ? listing.length + slack : 8;
    listing.buffer.assign(length, L'#');
    listing.list_result = platform::cm_get_device_interface_list(guid, listing.buffer.data(), length);
    return listing;
}

std::vector<std::wstring> paths_of(const Listing& listing) {
    std::vector<std::wstring> paths;
    // Walks the multi-string: each path ends with L'\0', and an empty string, the second L'\0' in
    // a row, ends the list. The pointer moves past the path just added and its terminator.
    for (const wchar_t* at = listing.buffer.data(); *at != L'\0'; at += paths.back().size() + 1)
        paths.emplace_back(at);
    return paths;
}

std::wstring wide(const fs::path& path) { return path.wstring(); }

}  // namespace

// Byte order puts 'B' (0x42) before the lowercase names, and names whose first byte is 0xC3 after
// 'z'. The dot name, the name that is not UTF-8, the plain file, the folder and the link are all
// left out.
TEST(Discovery, ListsSocketFilesInByteOrderOfTheirNames) {
    make_folder(base());
    make_folder(class_folder());
    for (const char* name : {"b", "\xC3\xA9", "a", "z\xC3\xA9", "B", ".hidden", "\xFF\xFE"})
        make_socket(class_folder() / name);
    std::FILE* file = std::fopen((class_folder() / "c-file").c_str(), "w");
    std::fclose(file);
    make_folder(class_folder() / "d-folder");
    fs::create_symlink(class_folder() / "a", class_folder() / "e-link");

    const Listing listing = list();
    ASSERT_EQ(listing.size_result, platform::cr_success);
    ASSERT_EQ(listing.list_result, platform::cr_success);
    const std::vector<std::wstring> expected = {wide(class_folder()) + L"/B", wide(class_folder()) + L"/a",
                                                wide(class_folder()) + L"/b", wide(class_folder()) + L"/z\u00E9",
                                                wide(class_folder()) + L"/\u00E9"};
    EXPECT_EQ(paths_of(listing), expected);
    // The reported length counts each path plus its terminator, plus one for the list's closing
    // L'\0'; one path of 10 characters would give 12.
    std::size_t characters = 1;
    for (const auto& path : expected) characters += path.size() + 1;
    EXPECT_EQ(listing.length, characters);
    // The last two counted characters are the last path's terminator and the list's.
    EXPECT_EQ(listing.buffer[characters - 2], L'\0');
    EXPECT_EQ(listing.buffer[characters - 1], L'\0');
}

// An empty list is still success with length 1, the lone terminator, at each stage of an
// incomplete setup.
TEST(Discovery, NoInterfaceWithoutAFolderOrASocket) {
    const auto check = [](const char* situation) {
        const Listing listing = list();
        EXPECT_EQ(listing.size_result, platform::cr_success) << situation;
        EXPECT_EQ(listing.length, 1u) << situation;
        EXPECT_EQ(listing.list_result, platform::cr_success) << situation;
        EXPECT_EQ(listing.buffer[0], L'\0') << situation;
    };
    check("no base folder");
    make_folder(base());
    check("no class folder");
    make_folder(class_folder());
    check("empty class folder");
}

// Any group or other write bit, a symbolic link in place of either folder, or a file in place of
// the class folder makes both calls return cr_access_denied and leaves length and buffer as they
// were.
TEST(Discovery, RefusesFoldersThatAreNotPrivate) {
    struct Case {
        const char* name;
        void (*setup)();
    };
    const Case cases[] = {
        {"base writable by group", [] { make_folder(base(), 0720); make_folder(class_folder()); }},
        {"base writable by others", [] { make_folder(base(), 0702); make_folder(class_folder()); }},
        {"class folder writable by group", [] { make_folder(base()); make_folder(class_folder(), 0770); }},
        {"class folder writable by others", [] { make_folder(base()); make_folder(class_folder(), 0706); }},
        {"base is a symbolic link",
         [] {
             make_folder(base().string() + "-real");
             make_folder(base().string() + "-real/{2CFB54E9-A1BB-4A3C-9252-CA9B7E95B2E5}");
             fs::create_directory_symlink(base().string() + "-real", base());
         }},
        {"class folder is a symbolic link",
         [] {
             make_folder(base());
             make_folder(base() / "real");
             fs::create_directory_symlink(base() / "real", class_folder());
         }},
        {"class folder is a file",
         [] {
             make_folder(base());
             std::fclose(std::fopen(class_folder().c_str(), "w"));
         }},
    };
    // Each case starts with neither base nor base-real present, since the cases build them
    // differently.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(base());
        fs::remove_all(base().string() + "-real");
        c.setup();
        // A socket goes into every class folder that exists, so a refusal cannot come from an
        // empty folder.
        if (fs::is_directory(class_folder())) make_socket(class_folder() / "board");
        const Listing listing = list();
        EXPECT_EQ(listing.size_result, platform::cr_access_denied);
        EXPECT_EQ(listing.length, 0xDEADu);
        EXPECT_EQ(listing.list_result, platform::cr_access_denied);
        EXPECT_EQ(listing.buffer[0], L'#');
    }
}

TEST(Discovery, RefusesAFolderOfAnotherUser) {
    make_folder(base());
    make_folder(class_folder());
    // Giving a folder to another owner needs privilege; without it the test is skipped, not
    // failed.
    if (::chown(class_folder().c_str(), 65534, 65534) != 0) GTEST_SKIP() << "cannot give a folder away here";
    const Listing listing = list();
    EXPECT_EQ(listing.size_result, platform::cr_access_denied);
    EXPECT_EQ(listing.list_result, platform::cr_access_denied);
}

TEST(Discovery, FolderPathThatIsNotUtf8FailsTheListOnlyWhereItHoldsABoard) {
    const std::string runtime = std::getenv("XDG_RUNTIME_DIR");
    // Byte 0xE9 on its own is not valid UTF-8, and every path listed below this runtime folder
    // would contain it.
    const std::string other = runtime + "/caf\xE9";  // Latin-1, not UTF-8
    make_folder(other);
    ::setenv("XDG_RUNTIME_DIR", other.c_str(), 1);
    struct Step {
        const char* situation;
        void (*change)();
        bool fails;
    };
    // The steps build on each other in order. The list fails with cr_invalid_data only once a
    // socket with a UTF-8 name exists; a socket whose own name is not UTF-8 is skipped as before.
    const Step steps[] = {
        {"no class folder", [] { make_folder(base()); }, false},
        {"empty class folder", [] { make_folder(class_folder()); }, false},
        {"only a socket whose name is not UTF-8", [] { make_socket(class_folder() / "\xFF"); }, false},
        {"a board", [] { make_socket(class_folder() / "board"); }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.situation);
        step.change();
        const Listing listing = list();
        if (step.fails) {
            EXPECT_EQ(listing.size_result, platform::cr_invalid_data);
            EXPECT_EQ(listing.length, 0xDEADu);
            EXPECT_EQ(listing.list_result, platform::cr_invalid_data);
            EXPECT_EQ(listing.buffer[0], L'#');
        } else {
            EXPECT_EQ(listing.size_result, platform::cr_success);
            EXPECT_EQ(listing.length, 1u);
            EXPECT_EQ(listing.list_result, platform::cr_success);
            EXPECT_EQ(listing.buffer[0], L'\0');
        }
    }
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
}

TEST(Discovery, ShortBufferIsBufferSmall) {
    make_folder(base());
    make_folder(class_folder());
    make_socket(class_folder() / "one");
    make_socket(class_folder() / "two");
    std::uint32_t length = 0;
    ASSERT_EQ(platform::cm_get_device_interface_list_size(length, guid), platform::cr_success);

    std::vector<wchar_t> buffer(length, L'#');
    // A buffer one character short, and a null buffer of length 0, both give cr_buffer_small and
    // leave the buffer unwritten.
    EXPECT_EQ(platform::cm_get_device_interface_list(guid, buffer.data(), length - 1), platform::cr_buffer_small);
    EXPECT_EQ(platform::cm_get_device_interface_list(guid, nullptr, 0), platform::cr_buffer_small);
    EXPECT_EQ(buffer, std::vector<wchar_t>(length, L'#'));

    // The list call reads the folder again, so a length taken from an earlier size call can fall
    // short.
    make_socket(class_folder() / "three");  // the list grew since its size was asked
    EXPECT_EQ(platform::cm_get_device_interface_list(guid, buffer.data(), length), platform::cr_buffer_small);
}

TEST(Discovery, BaseFolderComesFromAnAbsoluteRuntimeFolder) {
    // The fallback whenever XDG_RUNTIME_DIR is unset, empty or relative: a per-user folder under
    // /tmp named with the effective user id.
    const fs::path fallback = "/tmp/korvel-" + std::to_string(::geteuid());
    struct Case {
        const char* runtime;  // nullptr: unset
        fs::path base;
    };
    const Case cases[] = {
        {"/run/user/77", "/run/user/77/korvel"},
        {"relative/run", fallback},
        {"", fallback},
        {nullptr, fallback},
    };
    for (const Case& c : cases) {
        if (c.runtime != nullptr) ::setenv("XDG_RUNTIME_DIR", c.runtime, 1);
        else ::unsetenv("XDG_RUNTIME_DIR");
        EXPECT_EQ(korvel::platform::posix::base_folder(), c.base) << (c.runtime ? c.runtime : "unset");
    }
}
