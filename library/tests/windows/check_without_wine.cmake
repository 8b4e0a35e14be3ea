# Cross-builds the project where Wine is not found, as a machine with the MinGW-w64
# compilers alone has it: configure says that the Windows tests cannot run, the library
# and the test programs build, the package installs, and the tests that need no Wine pass.
# Wine is hidden by an empty KORVEL_WINE64, which configure takes as found already, so
# that no wine64 is looked for, wherever it lives.
#   SOURCE_DIR  the project   WORK_DIR  scratch folder   TOOLCHAIN  the toolchain file
#   BUILD_TYPE  the build's type
file(REMOVE_RECURSE ${WORK_DIR})
include(${CMAKE_CURRENT_LIST_DIR}/../check_step.cmake)

set(build ${WORK_DIR}/build)
run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${build} -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DKORVEL_WINE64=
    -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DKORVEL_BUILD_APP=OFF -DKORVEL_BUILD_BENCH=OFF)
if(NOT out MATCHES "Warning: wine64 not found, so the Windows tests cannot run")
  message(FATAL_ERROR "configure did not say that the Windows tests cannot run:\n${out}")
endif()
cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
run(${CMAKE_COMMAND} --build ${build} -j ${cores})
foreach(program IN ITEMS library_windows_tests library_windows_log_reader_tests library_c_caller)
  if(NOT EXISTS ${build}/bin/${program}.exe)
    message(FATAL_ERROR "the test program ${program}.exe was not built")
  endif()
endforeach()
run(${CMAKE_COMMAND} --install ${build} --prefix ${WORK_DIR}/prefix --component Korvel)
foreach(installed IN ITEMS bin/Korvel.dll lib/Korvel.dll.a lib/cmake/Korvel/KorvelConfig.cmake include/korvel.h)
  if(NOT EXISTS ${WORK_DIR}/prefix/${installed})
    message(FATAL_ERROR "the install has no ${installed}")
  endif()
endforeach()
run(${CMAKE_CTEST_COMMAND} --test-dir ${build} --output-on-failure)
message(STATUS "without Wine: built, installed, and the tests that need no Wine passed:\n${out}")
