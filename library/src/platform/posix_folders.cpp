#include "posix_folders.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel::platform::posix {

std::string class_folder_name(const Guid& g) {
    // 38 characters plus the NUL: 32 hex digits, four hyphens and two braces.
    char text[39];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(g.data1), static_cast<unsigned>(g.data2),
                  static_cast<unsigned>(g.data3), g.data4[0], g.data4[1], g.data4[2], g.data4[3],
                  g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
    return text;
}

std::filesystem::path base_folder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A relative or empty value is ignored, and the fallback is named by the effective uid, e.g.
    // /tmp/korvel-1000.
    if (runtime != nullptr && runtime[0] == '/') return std::filesystem::path(runtime) / "korvel";
    return std::filesystem::path("/tmp") / ("korvel-" + std::to_string(::geteuid()));
}

std::filesystem::path class_folder(const Guid& interface_class) {
    return base_folder() / class_folder_name(interface_class);
}

PrivateFolder open_private_folder(int at, const char* name) {
    PrivateFolder folder;
    folder.fd.reset(::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.fd) {
        const int error = errno;
        // A folder that does not exist is not a failure: the state stays missing with no
        // descriptor.
        if (error == ENOENT) return folder;
        folder.state = FolderState::refused;
        // O_NOFOLLOW fails with ELOOP on a final symbolic link, and O_DIRECTORY fails with ENOTDIR
        // on anything that is not a folder.
        folder.problem = error == ELOOP || error == ENOTDIR ? "not a folder, or a symbolic link"
                                                            : std::strerror(error);
        return folder;
    }
    struct stat info {};
    if (::fstat(folder.fd.get(), &info) != 0) {
        folder.problem = std::strerror(errno);
    } else if (!S_ISDIR(info.st_mode)) {
        folder.problem = "not a folder";
    } else if (info.st_uid != ::geteuid()) {
        folder.problem = "owned by user " + std::to_string(info.st_uid);
    } else if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        folder.problem = "writable by group or others";
    } else {
        folder.state = FolderState::ok;
        return folder;
    }
    // A refused folder never keeps an open descriptor, and problem says why it was refused.
    folder.fd.reset();
    folder.state = FolderState::refused;
    return folder;
}

PrivateFolder open_class_folder(const Guid& interface_class) {
    PrivateFolder base = open_private_folder(AT_FDCWD, base_folder().c_str());
    if (base.state != FolderState::ok) return base;
    return open_private_folder(base.fd.get(), class_folder_name(interface_class).c_str());
}

}  // namespace korvel::platform::posix
