# Cross-build for 64-bit Windows with Debian's MinGW-w64 (POSIX threads) compilers:
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DKORVEL_BUILD_APP=OFF -DKORVEL_BUILD_BENCH=OFF
# Test programs run under Wine. scripts/test-windows does all of it.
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

# Programs built here run under Wine, in a Wine prefix of the build folder's own, so
# nothing outside the build folder changes. Wine finds the runtime DLLs in one folder of
# links, since WINEPATH's list separator would not survive the test commands. Without
# Wine the build still works.
#
# Debian's Wine has no preloader to keep Wine's fixed addresses free before Linux lays out
# the process, so about one start in a few thousand fails where a randomised mapping took
# them ("failed to map the shared user data", status c0000018). KORVEL_WINE_RUN starts a
# command without address-space randomisation, which every Wine process under it inherits,
# those a test starts itself among them. Wine's own errors stay on, so that a start that
# fails says why. Wine names files in the locale's character set: a UTF-8 one holds every
# name the tests make, whatever the caller's locale.
find_program(KORVEL_WINE64 wine64 PATHS /usr/lib/wine)
find_program(KORVEL_SETARCH setarch)
if(KORVEL_WINE64 AND KORVEL_SETARCH AND NOT CMAKE_IN_TRY_COMPILE)
  set(korvel_runtime_dlls ${CMAKE_BINARY_DIR}/mingw-runtime)
  file(MAKE_DIRECTORY ${korvel_runtime_dlls})
  foreach(dll_path IN LISTS KORVEL_MINGW_RUNTIME_DLLS)
    cmake_path(GET dll_path FILENAME dll)
    file(CREATE_LINK ${dll_path} ${korvel_runtime_dlls}/${dll} SYMBOLIC)
  endforeach()
  set(KORVEL_WINE_RUN ${KORVEL_SETARCH} -R ${CMAKE_COMMAND} -E env
    WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix WINEDEBUG=fixme-all WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe=d
    LC_ALL=C.UTF-8)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KORVEL_WINE_RUN} WINEPATH=Z:${korvel_runtime_dlls} ${KORVEL_WINE64})
endif()
