// main() of every test program: before any test runs, TMPDIR and XDG_RUNTIME_DIR point
// into a fresh folder of this process, so the log file and the emulated boards of one
// test never meet another's. CTest runs each test in its own process. On Windows TMP and
// TEMP play TMPDIR's part, and there are no emulated boards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#ifdef _WIN32
#include <cstdio>
#include <random>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
// No mkdtemp here: a random name, taken only when no folder has it yet.
std::filesystem::path make_private_folder() {
    const auto base = std::filesystem::temp_directory_path();
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto folder = base / ("korvel-test-" + std::to_string(random()));
        if (std::filesystem::create_directory(folder)) {
            return folder;
        }
    }
    std::fputs("no free name for a private temporary folder\n", stderr);
    std::exit(2);
}
#else
std::filesystem::path make_private_folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvel-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::exit(2);
    }
    return pattern;
}
#endif

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const auto root = make_private_folder();
    const auto tmp = root / "tmp";
    std::filesystem::create_directory(tmp);
#ifdef _WIN32
    // GetTempPathW, which the standard library asks, reads TMP, then TEMP.
    _wputenv_s(L"TMP", tmp.c_str());
    _wputenv_s(L"TEMP", tmp.c_str());
#else
    const auto runtime = root / "run";
    std::filesystem::create_directory(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    setenv("TMPDIR", tmp.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
#endif
    const int result = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return result;
}
