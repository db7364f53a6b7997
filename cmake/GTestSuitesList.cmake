# Run by ctest (through keld_gtest_suites' include file): lists a GoogleTest
# executable's cases and writes the ctest script that adds its tests.
include_guard(GLOBAL)

# One command of the written script, every argument bracket-quoted.
function(keld_gtest_suites_command out name)
  set(line "${name}(")
  foreach(arg ${ARGN})
    string(APPEND line " [==[${arg}]==]")
  endforeach()
  string(APPEND ${out} "${line} )\n")
  set(${out} "${${out}}" PARENT_SCOPE)
endfunction()

# set_tests_properties(<name> PROPERTIES <properties>), the properties as
# written (a list property is one bracket argument).
function(keld_gtest_suites_properties out name properties)
  string(APPEND ${out} "set_tests_properties([==[${name}]==] PROPERTIES ${properties})\n")
  set(${out} "${${out}}" PARENT_SCOPE)
endfunction()

function(keld_gtest_suites_list)
  cmake_parse_arguments(S "" "TARGET;EXECUTABLE;WORKING_DIRECTORY;TIMEOUT;GROUP;OUTPUT"
    "LABELS;ENVIRONMENT" ${ARGN})
  # Each test's own properties, as written into the script.
  set(properties "WORKING_DIRECTORY [==[${S_WORKING_DIRECTORY}]==]")
  if(S_LABELS)
    string(APPEND properties " LABELS [==[${S_LABELS}]==]")
  endif()
  if(S_TIMEOUT)
    string(APPEND properties " TIMEOUT ${S_TIMEOUT}")
  endif()
  if(S_ENVIRONMENT)
    string(APPEND properties " ENVIRONMENT [==[${S_ENVIRONMENT}]==]")
  endif()

  execute_process(COMMAND "${S_EXECUTABLE}" --gtest_list_tests
    WORKING_DIRECTORY "${S_WORKING_DIRECTORY}"
    TIMEOUT 120
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    RESULT_VARIABLE result)
  set(script "")
  if(NOT result EQUAL 0)
    # One test that lists the cases again, so the run shows why and the
    # other executables' tests still run.
    message(WARNING "${S_TARGET} could not list its tests (${result}):\n${errors}")
    set(name "${S_TARGET}:list")
    string(APPEND script "set(keld_gtest_suites_unlisted TRUE)\n")
    keld_gtest_suites_command(script add_test "${name}" "${S_EXECUTABLE}" --gtest_list_tests)
    keld_gtest_suites_properties(script "${name}" "${properties}")
    file(WRITE "${S_OUTPUT}" "${script}")
    return()
  endif()
  string(APPEND script "set(keld_gtest_suites_unlisted FALSE)\n")

  # "Suite." lines, each followed by its "  Case" lines; a type or a
  # parameter's value may follow either after "  #".
  string(REPLACE ";" "\\;" output "${output}")
  string(REPLACE "\n" ";" lines "${output}")
  set(suites "")
  foreach(line ${lines})
    if(line MATCHES "^([^ #][^ ]*)\\.( +#.*)?$")
      set(suite "${CMAKE_MATCH_1}")
      list(APPEND suites "${suite}")
      set(cases_${suite} "")
    elseif(line MATCHES "^  ([^ ]+)( +#.*)?$" AND DEFINED suite)
      list(APPEND cases_${suite} "${CMAKE_MATCH_1}")
    endif()
  endforeach()

  # Suites run in groups of up to GROUP, one process a group, named by the
  # suites they hold ("target:A,B,C"): a sanitized process's start-up costs
  # more than most suites' cases, and a failure still shows its suite in the
  # test's name and its case in the output. Disabled suites stay tests of
  # their own. Skipped cases are shown in the output, but cannot mark the
  # test: the group's other cases may have failed.
  if(NOT S_GROUP OR S_GROUP LESS 1)
    set(S_GROUP 1)
  endif()
  set(group "")
  foreach(suite ${suites} "")
    set(enabled "")
    foreach(case ${cases_${suite}})
      if(NOT case MATCHES "^DISABLED_")
        list(APPEND enabled "${case}")
      endif()
    endforeach()
    set(last FALSE)
    if(suite STREQUAL "")
      set(last TRUE)
    elseif(suite MATCHES "^DISABLED_" OR NOT enabled)
      set(name "${S_TARGET}:${suite}")
      keld_gtest_suites_command(script add_test "${name}" "${S_EXECUTABLE}" "--gtest_filter=${suite}.*")
      keld_gtest_suites_properties(script "${name}" "${properties}")
      keld_gtest_suites_properties(script "${name}" "DISABLED TRUE")
      continue()
    endif()
    if(NOT last)
      list(APPEND group "${suite}")
    endif()
    list(LENGTH group size)
    if(size GREATER 0 AND (last OR size GREATER_EQUAL S_GROUP))
      list(JOIN group "," joined)
      set(name "${S_TARGET}:${joined}")
      list(TRANSFORM group APPEND ".*")
      list(JOIN group ":" filter)
      keld_gtest_suites_command(script add_test "${name}" "${S_EXECUTABLE}" "--gtest_filter=${filter}")
      keld_gtest_suites_properties(script "${name}" "${properties}")
      set(group "")
    endif()
  endforeach()
  file(WRITE "${S_OUTPUT}" "${script}")
endfunction()
