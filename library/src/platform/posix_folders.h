// Where the Linux stand-in finds boards, and which folders it trusts: shared by the
// stand-in, which lists the class folder, and the emulator, which serves into it.
#pragma once

#include "platform.h"
#include "unique_fd.h"

#include <filesystem>
#include <string>

namespace korvel::platform::posix {

// The interface class as a folder name: upper case, with braces.
std::string class_folder_name(const Guid& interface_class);

// $XDG_RUNTIME_DIR/korvel when XDG_RUNTIME_DIR holds an absolute path, else /tmp/korvel-<uid>.
std::filesystem::path base_folder();

// The base folder, then the class folder name.
std::filesystem::path class_folder(const Guid& interface_class);

enum class FolderState { ok, missing, refused };

struct PrivateFolder {
    FolderState state = FolderState::missing;
    UniqueFd fd;          // open while state is ok
    std::string problem;  // what is wrong with a refused folder
};

// Opens the folder `name` (relative to the folder `at`, or absolute with AT_FDCWD). Only a
// real folder, not a symbolic link, owned by the calling user and not writable by group
// or others is opened; the checks are made on the opened folder, so a folder swapped in
// between cannot slip through.
PrivateFolder open_private_folder(int at, const char* name);

// The base folder, then the class folder inside it, each checked as above.
PrivateFolder open_class_folder(const Guid& interface_class);

}  // namespace korvel::platform::posix
