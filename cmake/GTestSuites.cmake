# keld_gtest_suites(<target> [LABELS labels...] [TIMEOUT seconds] [GROUP n]
#                   [ENVIRONMENT VAR=value...])
# Registers a GoogleTest executable with ctest as one test per group of up to
# n suites (KELD_TEST_GROUP by default), named "<target>:<suite>,<suite>..."
# and run as --gtest_filter=<suite>.*:<suite>.* in the current binary folder.
# Starting a sanitized test executable against the shared engine takes about
# a third of a second, longer than most suites run, so a process per case, or
# per suite, would spend much of the test run starting processes.
#
# The cases are listed when ctest starts (the executable run with
# --gtest_list_tests), and listed again only once the executable is rebuilt.
# A skipped case cannot mark its suite's test: the test passes or fails as its
# process does.
#
# With KELD_TEST_WHOLE each executable is instead one test, named <target>,
# that runs all its cases in one process in a shuffled order, as a developer
# runs the executable: a case that leaves global state behind, or leans on
# what another left, fails there. The order's seed is gtest's
# GTEST_RANDOM_SEED from the environment (without it each process picks one);
# the output's first lines show it, and
#   GTEST_RANDOM_SEED=<seed> ./<target> --gtest_shuffle
# repeats the order. A failed case is listed at the end of the output.
include_guard(GLOBAL)

set(KELD_TEST_GROUP 8 CACHE STRING "GoogleTest suites run in one process (one ctest test)")
option(KELD_TEST_WHOLE "Each GoogleTest executable one ctest test, its cases shuffled in one process" OFF)
set(KELD_GTEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/GTestSuitesList.cmake)

function(keld_gtest_suites target)
  cmake_parse_arguments(S "" "TIMEOUT;GROUP" "LABELS;ENVIRONMENT" ${ARGN})
  if(KELD_TEST_WHOLE)
    add_test(NAME ${target} COMMAND ${target} --gtest_shuffle WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    if(S_LABELS)
      set_tests_properties(${target} PROPERTIES LABELS "${S_LABELS}")
    endif()
    if(S_TIMEOUT)
      set_tests_properties(${target} PROPERTIES TIMEOUT ${S_TIMEOUT})
    endif()
    if(S_ENVIRONMENT)
      set_tests_properties(${target} PROPERTIES ENVIRONMENT "${S_ENVIRONMENT}")
    endif()
    return()
  endif()
  if(NOT S_GROUP)
    set(S_GROUP ${KELD_TEST_GROUP})
  endif()
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites")
  set(tests_file "${base}_tests.cmake")
  set(include_file "${base}_include.cmake")
  # Lists travel as bracket arguments, so their ';' survive into the script.
  string(CONCAT content
    "if(EXISTS [==[$<TARGET_FILE:${target}>]==])\n"
    "  if(NOT EXISTS [==[${tests_file}]==] OR\n"
    "     NOT [==[${tests_file}]==] IS_NEWER_THAN [==[$<TARGET_FILE:${target}>]==] OR\n"
    "     NOT [==[${tests_file}]==] IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\" OR\n"
    "     NOT [==[${tests_file}]==] IS_NEWER_THAN [==[${KELD_GTEST_SUITES_SCRIPT}]==])\n"
    "    include([==[${KELD_GTEST_SUITES_SCRIPT}]==])\n"
    "    keld_gtest_suites_list(\n"
    "      TARGET [==[${target}]==]\n"
    "      EXECUTABLE [==[$<TARGET_FILE:${target}>]==]\n"
    "      WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==]\n"
    "      LABELS [==[${S_LABELS}]==]\n"
    "      TIMEOUT [==[${S_TIMEOUT}]==]\n"
    "      GROUP [==[${S_GROUP}]==]\n"
    "      ENVIRONMENT [==[${S_ENVIRONMENT}]==]\n"
    "      OUTPUT [==[${tests_file}]==])\n"
    "  endif()\n"
    "  include([==[${tests_file}]==])\n"
    "  if(keld_gtest_suites_unlisted)\n"
    "    # Listed again next time, after the fault is mended.\n"
    "    file(REMOVE [==[${tests_file}]==])\n"
    "  endif()\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  file(GENERATE OUTPUT "${include_file}" CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
