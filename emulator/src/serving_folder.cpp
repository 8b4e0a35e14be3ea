/*
 * Makes a folder ready for board sockets: mkdir creates it with mode 0700 (less the umask), an
 * existing folder is accepted, and open_private_folder then judges it. Any problem becomes a
 * runtime_error that names the folder.
 */
#include "serving_folder.h"

#include "posix_folders.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>

namespace korvel::emulator {

void prepare_serving_folder(const std::filesystem::path& folder) {
    const auto refuse = [&](const std::string& why) {
        throw std::runtime_error("cannot serve boards in " + folder.native() + ": " + why);
    };
    // EEXIST is no failure, since the existing folder is still checked below.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) refuse(std::strerror(errno));
    const platform::posix::PrivateFolder opened = platform::posix::open_private_folder(AT_FDCWD, folder.c_str());
    // Missing here means the folder was removed between mkdir and the check.
    if (opened.state == platform::posix::FolderState::missing) refuse("it vanished");
    if (opened.state == platform::posix::FolderState::refused) refuse(opened.problem);
}

}  // namespace korvel::emulator
