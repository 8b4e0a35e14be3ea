# Installs the library into a fresh prefix, builds a separate project against it with
# find_package(Korvel), and runs that project's program.
#   BUILD_DIR  the build tree   WORK_DIR  scratch folder   CONSUMER  the consumer project   CALLER  its source
#   TOOLCHAIN  for a cross build: the toolchain file the project is built with; it finds the
#              package through Korvel_DIR, and its program runs under WINE
file(REMOVE_RECURSE ${WORK_DIR})
include(${CMAKE_CURRENT_LIST_DIR}/check_step.cmake)
set(prefix ${WORK_DIR}/prefix)
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --component Korvel)
if(TOOLCHAIN)
  set(find -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DKorvel_DIR=${prefix}/lib/cmake/Korvel)
  set(program ${CMAKE_COMMAND} -E env WINEPATH=Z:${prefix}/bin ${WINE} ${WORK_DIR}/build/consumer.exe)
else()
  set(find -DCMAKE_PREFIX_PATH=${prefix})
  set(program ${WORK_DIR}/build/consumer)
endif()
run(${CMAKE_COMMAND} -S ${CONSUMER} -B ${WORK_DIR}/build ${find} -DCALLER_SOURCE=${CALLER})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
run(${program})
