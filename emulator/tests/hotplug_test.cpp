// Boards coming and going while the emulator runs, and the folders it serves in.
#include "board_client.h"
#include "posix_folders.h"

#include <cerrno>
#include <filesystem>
#include <stdexcept>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;
using korvel::Request;
using korvel::emulator::Emulator;

namespace {

// The interface paths as the library's stand-in lists them.
std::vector<fs::path> listed() {
    // The size call comes first, and the buffer is then sized from it: `length` wide characters
    // are allocated and the same count is passed to the list call.
    std::uint32_t length = 0;
    EXPECT_EQ(korvel::platform::cm_get_device_interface_list_size(length, korvel::guid_devinterface_korvel),
              korvel::platform::cr_success);
    std::vector<wchar_t> buffer(length);
    EXPECT_EQ(korvel::platform::cm_get_device_interface_list(korvel::guid_devinterface_korvel, buffer.data(), length),
              korvel::platform::cr_success);
    std::vector<fs::path> paths;
    // The list is a run of NUL-terminated wide strings closed by an empty one. Each step skips a
    // string and its terminator, and the loop stops at the empty string. For example, "a\0bc\0\0"
    // yields "a" and then "bc".
    for (const wchar_t* at = buffer.data(); *at != L'\0'; at += std::wcslen(at) + 1) paths.emplace_back(at);
    return paths;
}

std::vector<fs::path> paths_of(const std::vector<std::shared_ptr<korvel::emulator::Board>>& boards) {
    std::vector<fs::path> paths;
    for (const auto& board : boards) paths.push_back(board->socket_path());
    return paths;
}

fs::path class_folder() { return korvel::platform::posix::class_folder(korvel::guid_devinterface_korvel); }

mode_t mode_of(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    // The mask 07777 keeps the permission bits plus setuid, setgid and sticky, and drops the
    // file-type bits. An owner-only directory therefore compares equal to 0700.
    return info.st_mode & 07777;
}

}  // namespace

TEST(HotPlug, BoardsListInTheOrderTheyWereAdded) {
    Emulator emulator;
    std::vector<std::shared_ptr<korvel::emulator::Board>> added;
    // Twelve boards are added, and the platform listing must follow the order of the add_board
    // calls.
    for (int i = 0; i < 12; ++i) added.push_back(emulator.add_board());
    EXPECT_EQ(listed(), paths_of(added));

    // Removing the fifth board and then adding one checks that the new board goes to the end of
    // the listing rather than into the freed place in the middle.
    emulator.remove_board(added[4]);
    added.erase(added.begin() + 4);
    added.push_back(emulator.add_board());
    EXPECT_EQ(listed(), paths_of(added));
    // The emulator's own boards() must agree with both the platform listing and the test's record.
    EXPECT_EQ(paths_of(emulator.boards()), paths_of(added));
}

TEST(HotPlug, RemovingABoardEndsItsConnections) {
    Emulator emulator;
    const auto board = emulator.add_board();
    const BoardClient first(board->socket_path());
    // The second connection sends nothing before removal, so the checks below show that removal
    // ends idle connections as well as ones in use.
    const BoardClient second(board->socket_path());
    ASSERT_TRUE(first.send(Request::get_serial).completed);
    emulator.remove_board(board);
    for (const BoardClient* client : {&first, &second}) {
        const Answer answer = client->send(Request::get_serial);
        EXPECT_FALSE(answer.completed);
        EXPECT_EQ(answer.error, static_cast<std::uint32_t>(ENODEV));
    }
    // After removal a fresh connection does not open, and the last error is ENOENT: the socket
    // path is gone.
    EXPECT_FALSE(BoardClient(board->socket_path()).is_open());
    EXPECT_EQ(korvel::platform::get_last_error(), static_cast<std::uint32_t>(ENOENT));
    EXPECT_FALSE(board->present());
}

TEST(HotPlug, StoppingRemovesTheSocketsAndKeepsThePrivateFolders) {
    std::shared_ptr<korvel::emulator::Board> board;
    {
        // The emulator lives in this inner scope so that its destructor has run before the checks
        // below it.
        Emulator emulator;
        EXPECT_EQ(emulator.class_folder(), class_folder());
        board = emulator.add_board();
        emulator.add_board();
        // Both the base folder and the class folder must be owner-only.
        EXPECT_EQ(mode_of(class_folder().parent_path()), 0700u);
        EXPECT_EQ(mode_of(class_folder()), 0700u);
    }
    // The class folder still exists after the emulator is gone but holds nothing, so its sockets
    // were removed.
    EXPECT_TRUE(fs::is_empty(class_folder()));
    EXPECT_FALSE(board->present());
    // The shared_ptr keeps the board object alive past the emulator, and its state can still be
    // read.
    EXPECT_EQ(board->state().serial[0], 'K') << "the state outlives the emulator";
}

TEST(HotPlug, TwoEmulatorsInOneFolderKeepTheOrderOfAdding) {
    // Both emulators serve in the same class folder. The boards are added alternately, a and c on
    // one emulator and b on the other, and the listing must keep that overall order instead of
    // grouping them by emulator.
    Emulator first;
    Emulator second;
    const auto a = first.add_board();
    const auto b = second.add_board();
    const auto c = first.add_board();
    EXPECT_EQ(listed(), (std::vector<fs::path>{a->socket_path(), b->socket_path(), c->socket_path()}));
}

TEST(HotPlug, ASocketNobodyServesIsTakenOver) {
    // The folders are set up beforehand with owner_all (0700), because the ServingFolder tests
    // show other modes being refused.
    fs::create_directories(class_folder());
    fs::permissions(class_folder().parent_path(), fs::perms::owner_all);
    fs::permissions(class_folder(), fs::perms::owner_all);
    // The socket is bound and then closed without unlinking it, so the file stays in the folder
    // with nothing accepting on it.
    const fs::path abandoned = class_folder() / "board-0000000001";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // copy writes no terminator. The address was zero-initialised, so sun_path stays terminated
    // while the path is shorter than the field.
    abandoned.native().copy(address.sun_path, abandoned.native().size());
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);

    Emulator emulator;
    const auto board = emulator.add_board();
    // The first board takes over the abandoned path instead of choosing another name, and a client
    // on that path gets answers.
    EXPECT_EQ(board->socket_path(), abandoned);
    EXPECT_TRUE(BoardClient(abandoned).send(Request::get_serial).completed);
}

TEST(ServingFolder, RefusesFoldersTheLibraryWouldNotTrust) {
    struct Case {
        const char* name;
        mode_t base_mode, class_mode;
    };
    // Each case gives either the base folder or the class folder a mode that others or the group
    // can write.
    const Case cases[] = {
        {"base writable by group", 0770, 0700},
        {"base writable by others", 0703, 0700},
        {"class folder writable by others", 0700, 0777},
    };
    for (const Case& c : cases) {
        // Both folders are rebuilt for each case so that no mode from an earlier case carries
        // over. mkdir is subject to the umask; the chmod calls then set the exact modes.
        fs::remove_all(class_folder().parent_path());
        ASSERT_EQ(::mkdir(class_folder().parent_path().c_str(), 0700), 0);
        ASSERT_EQ(::mkdir(class_folder().c_str(), 0700), 0);
        ::chmod(class_folder().parent_path().c_str(), c.base_mode);
        ::chmod(class_folder().c_str(), c.class_mode);
        // A temporary emulator is built just to see its constructor throw.
        EXPECT_THROW(Emulator(), std::runtime_error) << c.name;
    }
    const fs::path own = fs::path(std::getenv("TMPDIR")) / "boards";
    // A folder given through a symbolic link is refused even though the link names an existing
    // folder.
    fs::create_directory_symlink(class_folder(), own);
    EXPECT_THROW(Emulator{own}, std::runtime_error) << "a symbolic link";
}

TEST(ServingFolder, RefusesAFolderOfAnotherUser) {
    const fs::path folder = fs::path(std::getenv("TMPDIR")) / "boards";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    // If the folder cannot be handed to another owner, for example without privileges, the test is
    // skipped rather than failed.
    if (::chown(folder.c_str(), 65534, 65534) != 0) GTEST_SKIP() << "cannot give a folder away here";
    EXPECT_THROW(Emulator{folder}, std::runtime_error);
}

TEST(ServingFolder, ServesInAFolderOfItsChoosing) {
    const fs::path folder = fs::path(std::getenv("TMPDIR")) / "boards";
    // The folder is given explicitly. Sockets go directly in it rather than in the class folder,
    // and it ends up owner-only.
    Emulator emulator(folder);
    const auto board = emulator.add_board();
    EXPECT_EQ(board->socket_path().parent_path(), folder);
    EXPECT_EQ(mode_of(folder), 0700u);
    EXPECT_TRUE(BoardClient(board->socket_path()).send(Request::get_serial).completed);
}
