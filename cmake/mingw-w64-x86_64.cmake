# Cross-build for 64-bit Windows with Debian's MinGW-w64 (POSIX threads) compilers:
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DKORVEL_BUILD_APP=OFF -DKORVEL_BUILD_BENCH=OFF
# Test programs run under Wine (cmake/KorvelWine.cmake). scripts/test-windows does all of it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# fmt, spdlog and GoogleTest have no MinGW packages in Debian: this supplies them.
list(APPEND CMAKE_PROJECT_TOP_LEVEL_INCLUDES ${CMAKE_CURRENT_LIST_DIR}/mingw-w64-dependencies.cmake)

# The compiler's runtime DLLs (libstdc++, libgcc, winpthread). Optimised builds link the
# runtime statically and need none of them; a Debug build cannot (see CMakeLists.txt), so
# its programs load them and its install puts them beside Korvel.dll.
set(KORVEL_MINGW_RUNTIME_DLLS)
foreach(dll IN ITEMS libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE dll_path OUTPUT_STRIP_TRAILING_WHITESPACE)
  file(REAL_PATH ${dll_path} dll_path)
  list(APPEND KORVEL_MINGW_RUNTIME_DLLS ${dll_path})
endforeach()
