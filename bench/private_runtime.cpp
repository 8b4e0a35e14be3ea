/*
 * Makes a unique temporary folder with tmp and run inside it. It points this process's TMPDIR and
 * XDG_RUNTIME_DIR, and those of children forked later, at these folders. The destructor removes
 * the whole tree.
 */
#include "private_runtime.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

PrivateRuntime::PrivateRuntime() {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvel-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a folder for the benchmark");
    root_ = pattern;
    std::filesystem::create_directory(root_ / "tmp");
    std::filesystem::create_directory(root_ / "run");
    // Restricts run to its owner alone.
    std::filesystem::permissions(root_ / "run", std::filesystem::perms::owner_all);
    ::setenv("TMPDIR", (root_ / "tmp").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (root_ / "run").c_str(), 1);
}

PrivateRuntime::~PrivateRuntime() {
    // Removal errors are dropped, so the destructor never throws.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}
