# Whether this build's test programs run here. A cross build runs them through its
# CMAKE_CROSSCOMPILING_EMULATOR; one without (no Wine) builds them but lists and runs none.
if(NOT CMAKE_CROSSCOMPILING OR CMAKE_CROSSCOMPILING_EMULATOR)
  set(KORVEL_TEST_PROGRAMS_RUN ON)
else()
  set(KORVEL_TEST_PROGRAMS_RUN OFF)
endif()

# korvel_add_gtest(<target> SOURCES ... LIBS ... [ENV ...] [REPEAT]): a GoogleTest program
# linked with the isolating main (library/tests/support), one CTest test per test case.
# REPEAT adds the test <target>.repeated: the whole program three times in one process,
# which passes only where every test removes what it makes.
function(korvel_add_gtest target)
  cmake_parse_arguments(ARG "REPEAT" "" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} korvel_test_main)
  # Listing the test cases runs the program.
  if(NOT KORVEL_TEST_PROGRAMS_RUN)
    return()
  endif()
  # An empty ENVIRONMENT would swallow the name TIMEOUT as its value.
  set(properties TIMEOUT 120)
  if(ARG_ENV)
    list(APPEND properties ENVIRONMENT "${ARG_ENV}")
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${properties}
    TEST_PREFIX "${target}."
  )
  if(ARG_REPEAT)
    add_test(NAME ${target}.repeated COMMAND ${target} --gtest_repeat=3)
    set_tests_properties(${target}.repeated PROPERTIES ${properties})
  endif()
endfunction()

add_library(korvel_test_main STATIC ${PROJECT_SOURCE_DIR}/library/tests/support/isolated_main.cpp)
target_link_libraries(korvel_test_main PUBLIC GTest::gtest)
