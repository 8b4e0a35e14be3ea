# Dependencies of the Windows cross build, from Debian's Linux packages: fmt and spdlog
# header-only, GoogleTest built from its sources with the cross compiler. Every other
# find_package goes the usual way, in the MinGW-w64 root.
#
# The headers are reached through a folder of their own: /usr/include as a whole on the
# include path would put glibc's headers in front of MinGW's.
set(KORVEL_DEBIAN_HEADERS ${CMAKE_BINARY_DIR}/debian-headers)

function(korvel_debian_header_library target folder definitions)
  file(MAKE_DIRECTORY ${KORVEL_DEBIAN_HEADERS})
  file(CREATE_LINK /usr/include/${folder} ${KORVEL_DEBIAN_HEADERS}/${folder} SYMBOLIC)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${KORVEL_DEBIAN_HEADERS}
    INTERFACE_COMPILE_DEFINITIONS "${definitions}")
endfunction()

function(korvel_provide_mingw_dependency method package)
  if(package STREQUAL "fmt")
    if(NOT TARGET fmt::fmt-header-only)
      korvel_debian_header_library(fmt::fmt-header-only fmt FMT_HEADER_ONLY=1)
    endif()
  elseif(package STREQUAL "spdlog")
    if(NOT TARGET spdlog::spdlog_header_only)
      korvel_provide_mingw_dependency(FIND_PACKAGE fmt)
      korvel_debian_header_library(spdlog::spdlog_header_only spdlog SPDLOG_FMT_EXTERNAL)
      set_property(TARGET spdlog::spdlog_header_only PROPERTY INTERFACE_LINK_LIBRARIES fmt::fmt-header-only)
    endif()
  elseif(package STREQUAL "GTest")
    if(NOT TARGET GTest::gtest)
      set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
      # GoogleTest then uses the Win32 threads, as on Windows proper.
      set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
      # Its targets come with the GTest:: names of its installed package.
      add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    endif()
  else()
    return()
  endif()
  set(${package}_FOUND TRUE PARENT_SCOPE)
endfunction()

cmake_language(SET_DEPENDENCY_PROVIDER korvel_provide_mingw_dependency SUPPORTED_METHODS FIND_PACKAGE)
