# The Windows cross build's test programs run under Wine, in a Wine prefix of the build
# folder's own, so nothing outside the build folder changes. Wine finds the compiler's
# runtime DLLs in one folder of links, since WINEPATH's list separator would not survive
# the test commands.
#
# Debian's Wine has no preloader to keep Wine's fixed addresses free before Linux lays out
# the process, so about one start in a few thousand fails where a randomised mapping took
# them ("failed to map the shared user data", status c0000018). KORVEL_WINE_RUN therefore
# starts a command without address-space randomisation, which every Wine process under it
# inherits, those a test starts itself among them. A container's default seccomp profile
# refuses that (setarch -R fails there): Wine then runs as it is, and configure says so.
# Wine's own errors stay on, so that a start that fails says why. Wine names files in the
# locale's character set: a UTF-8 one holds every name the tests make, whatever the
# caller's locale.
find_program(KORVEL_WINE64 wine64 PATHS /usr/lib/wine)
# Each warning is one line, to stand out in a CI log.
if(NOT KORVEL_WINE64)
  message(NOTICE "Warning: wine64 not found, so the Windows tests cannot run (scripts/setup --windows installs Wine)")
  return()
endif()

find_program(KORVEL_SETARCH setarch)
set(korvel_without_aslr)
if(KORVEL_SETARCH)
  execute_process(COMMAND ${KORVEL_SETARCH} -R true RESULT_VARIABLE refused
                  OUTPUT_QUIET ERROR_VARIABLE refusal ERROR_STRIP_TRAILING_WHITESPACE)
  if(refused)
    set(no_setarch "setarch -R is refused here (${refusal})")
  else()
    set(korvel_without_aslr ${KORVEL_SETARCH} -R)
  endif()
else()
  set(no_setarch "setarch not found")
endif()
if(no_setarch)
  message(NOTICE "Warning: ${no_setarch}, so Wine runs with address-space randomisation: "
                 "about one Wine start in several thousand fails (\"failed to map the shared user data\")")
endif()

set(korvel_runtime_dlls ${CMAKE_BINARY_DIR}/mingw-runtime)
file(MAKE_DIRECTORY ${korvel_runtime_dlls})
foreach(dll_path IN LISTS KORVEL_MINGW_RUNTIME_DLLS)
  cmake_path(GET dll_path FILENAME dll)
  file(CREATE_LINK ${dll_path} ${korvel_runtime_dlls}/${dll} SYMBOLIC)
endforeach()
set(KORVEL_WINE_RUN ${korvel_without_aslr} ${CMAKE_COMMAND} -E env
  WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix WINEDEBUG=fixme-all WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe=d
  LC_ALL=C.UTF-8)
set(CMAKE_CROSSCOMPILING_EMULATOR ${KORVEL_WINE_RUN} WINEPATH=Z:${korvel_runtime_dlls} ${KORVEL_WINE64})
