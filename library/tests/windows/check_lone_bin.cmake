# Installs the library into a fresh prefix as a Windows user is told to (stripped) and
# runs a C caller under Wine from a folder that holds only the installed bin/ contents
# and the caller: Korvel.dll must find all it needs there. Run with Wine's environment
# and without WINEPATH.
#   BUILD_DIR  the build tree   WORK_DIR  scratch folder   CALLER  the caller program
#   WINE  wine64   OBJDUMP  the MinGW objdump
file(REMOVE_RECURSE ${WORK_DIR})
include(${CMAKE_CURRENT_LIST_DIR}/../check_step.cmake)
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/prefix --component Korvel --strip)
run(${OBJDUMP} -h ${WORK_DIR}/prefix/bin/Korvel.dll)
if(out MATCHES "[.]debug_")
  message(FATAL_ERROR "the installed Korvel.dll is not stripped:\n${out}")
endif()

file(GLOB installed ${WORK_DIR}/prefix/bin/*)
file(COPY ${installed} ${CALLER} DESTINATION ${WORK_DIR}/lone)
file(GLOB lone RELATIVE ${WORK_DIR}/lone ${WORK_DIR}/lone/*)
cmake_path(GET CALLER FILENAME caller)
execute_process(COMMAND ${WINE} ${WORK_DIR}/lone/${caller} WORKING_DIRECTORY ${WORK_DIR}/lone
                RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(failed)
  message(FATAL_ERROR "${caller} did not run from a folder of ${lone} (${failed}):\n${out}")
endif()
message(STATUS "${caller} ran from a folder of ${lone}")
