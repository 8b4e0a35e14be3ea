# The Windows cross build's test programs run under Wine, in a Wine prefix of the build
# folder's own, so nothing outside the build folder changes. Wine finds the compiler's
# runtime DLLs in one folder of links, since WINEPATH's list separator would not survive
# the test commands. Without Wine the library and its test programs still build; the
# tests are then neither listed nor run (cmake/KorvelTest.cmake).
#
# Debian's Wine has no preloader to keep Wine's fixed addresses free before Linux lays out
# the process, so about one start in several thousand fails where a randomised mapping
# took them ("failed to map the shared user data", status c0000018). KORVEL_WINE_RUN
# therefore starts a command without address-space randomisation, which every Wine
# process under it inherits, those a test starts itself among them. A container's default
# seccomp profile refuses that (setarch -R fails there): Wine then runs as it is, and
# configure says so. Wine's own errors stay on, so that a start that fails says why. Wine
# names files in the locale's character set: a UTF-8 one holds every name the tests make,
# whatever the caller's locale.
block(SCOPE_FOR VARIABLES PROPAGATE KORVEL_WINE_RUN CMAKE_CROSSCOMPILING_EMULATOR)
  # A path found once stays in the cache after its program has gone: it is looked for again.
  foreach(program IN ITEMS KORVEL_WINE64 KORVEL_SETARCH)
    if(${program} AND NOT EXISTS "${${program}}")
      unset(${program} CACHE)
    endif()
  endforeach()

  find_program(KORVEL_WINE64 wine64 PATHS /usr/lib/wine)
  # Each warning is one line, to stand out in a CI log.
  if(NOT KORVEL_WINE64)
    message(NOTICE "Warning: wine64 not found, so the Windows tests cannot run (scripts/setup --windows installs Wine)")
  else()
    find_program(KORVEL_SETARCH setarch)
    set(without_aslr)
    if(KORVEL_SETARCH)
      execute_process(COMMAND ${KORVEL_SETARCH} -R true RESULT_VARIABLE refused
                      OUTPUT_QUIET ERROR_VARIABLE refusal ERROR_STRIP_TRAILING_WHITESPACE)
      if(refused)
        if(NOT refusal)
          set(refusal "exit status ${refused}")
        endif()
        set(no_setarch "setarch -R is refused here (${refusal})")
      else()
        set(without_aslr ${KORVEL_SETARCH} -R)
      endif()
    else()
      set(no_setarch "setarch not found")
    endif()
    if(no_setarch)
      message(NOTICE "Warning: ${no_setarch}, so Wine runs with address-space randomisation: "
                     "about one Wine start in several thousand fails (\"failed to map the shared user data\")")
    endif()

    set(runtime_dlls ${CMAKE_BINARY_DIR}/mingw-runtime)
    file(MAKE_DIRECTORY ${runtime_dlls})
    foreach(dll_path IN LISTS KORVEL_MINGW_RUNTIME_DLLS)
      cmake_path(GET dll_path FILENAME dll)
      file(CREATE_LINK ${dll_path} ${runtime_dlls}/${dll} SYMBOLIC)
    endforeach()
    set(KORVEL_WINE_RUN ${without_aslr} ${CMAKE_COMMAND} -E env
      WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix WINEDEBUG=fixme-all WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe=d
      LC_ALL=C.UTF-8)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${KORVEL_WINE_RUN} WINEPATH=Z:${runtime_dlls} ${KORVEL_WINE64})
  endif()
endblock()
