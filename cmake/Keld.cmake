# Shared build rules: flags, sanitizers and the module/test helpers.
include_guard(GLOBAL)

add_compile_options(-ffp-contract=off -fno-fast-math -Wall -Wextra -Wno-unused-parameter)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wno-missing-field-initializers)
else()
  # clang 14 warns on a character constant as a subscript too (table['a']);
  # GCC's warning, which keeps to char variables, stays.
  add_compile_options(-Wno-char-subscripts)
endif()

if(KELD_SANITIZE)
  add_compile_options(-fsanitize=${KELD_SANITIZE} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${KELD_SANITIZE})
  if(KELD_SANITIZE MATCHES "undefined")
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
  # clang's default puts the code for a fake stack frame in every function,
  # used only when the runtime is told to look for stack use after return
  # (detect_stack_use_after_return, off by default and in scripts/test.sh).
  # Without it objects are a twentieth smaller and build and run quicker; to
  # look for such use, configure with this option set to runtime or always.
  if(KELD_SANITIZE MATCHES "address" AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(KELD_ASAN_USE_AFTER_RETURN never CACHE STRING
      "clang's -fsanitize-address-use-after-return= (never, runtime, always)")
    add_compile_options(-fsanitize-address-use-after-return=${KELD_ASAN_USE_AFTER_RETURN})
  endif()
endif()

# keld_light_checks(): in the calling folder (tests, benchmarks), the
# undefined-behaviour checks that cost most to compile are left out: null and
# alignment at every access, the dynamic type behind every member call and
# cast, and the type at every indirect call. Together they are a third of a
# sanitized test batch's compile with clang. The engine's own sources keep
# them, and so do the fuzz targets, where outside bytes reach the engine.
function(keld_light_checks)
  if(KELD_SANITIZE MATCHES "undefined" AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set_property(DIRECTORY APPEND PROPERTY COMPILE_OPTIONS -fno-sanitize=null,alignment,vptr,function)
  endif()
endfunction()

# Fuzzing needs libFuzzer's coverage in the engine's objects (keld_module)
# and the fuzz targets, which alone link libFuzzer's main (fuzz/CMakeLists.txt);
# tests and tools build without it. The coverage hooks are defined by the
# sanitizer runtimes, which every other executable of such a tree links.
# The engine's objects then pay for the hooks in every test of the tree too:
# with libFuzzer's full set (a call at each comparison, the stack depth at
# each function) a test of game logic runs a fifth slower than with the edge
# counters alone. KELD_FUZZ_COMPARISONS=OFF keeps only the edge counters and
# indirect calls there (the fuzz targets' own code keeps the full set): for
# a tree whose fuzz runs are short checks beside its tests, as CI's, where
# the comparisons add no coverage in a second's run. Long fuzzing wants them.
option(KELD_FUZZ_COMPARISONS "With KELD_FUZZ: libFuzzer's comparison and stack-depth hooks in the engine too" ON)
if(KELD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KELD_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  if(NOT KELD_SANITIZE)
    message(FATAL_ERROR "KELD_FUZZ needs a sanitizer, e.g. -DKELD_SANITIZE=address,undefined")
  endif()
  if(KELD_FUZZ_COMPARISONS)
    set(KELD_FUZZ_COVERAGE -fsanitize=fuzzer-no-link)
  else()
    set(KELD_FUZZ_COVERAGE -fsanitize-coverage=inline-8bit-counters,indirect-calls,pc-table)
  endif()
endif()

# The linker, as the compiler's -fuse-ld= names it (lld, gold); empty keeps
# the compiler's own. The test builds link a large shared engine and dozens of
# executables with debug info: lld links them several times quicker than ld.bfd.
# The relay application id the game authenticates with (8-4-4-4-12 hexadecimal
# digits); keld_relay admits any id unless given one.
set(KELD_RELAY_APP_ID "6f3b2c1e-9a47-4d85-b2e0-51c7a8d94f26" CACHE STRING "Relay application id")
string(REPEAT "[0-9a-fA-F]" 4 keld_hex4)
if(NOT KELD_RELAY_APP_ID MATCHES "^${keld_hex4}${keld_hex4}-${keld_hex4}-${keld_hex4}-${keld_hex4}-${keld_hex4}${keld_hex4}${keld_hex4}$")
  message(FATAL_ERROR "KELD_RELAY_APP_ID must be 8-4-4-4-12 hexadecimal digits")
endif()
# Read only by the developer settings' reader, so switching it rebuilds that
# source alone.
if(KELD_DEVELOPER_SETTINGS)
  set(KELD_DEVELOPER_SETTINGS_BUILT 1)
else()
  set(KELD_DEVELOPER_SETTINGS_BUILT 0)
endif()
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/generated/DeveloperSettingsBuild.h
     CONTENT "#pragma once\n#define KELD_DEVELOPER_SETTINGS @KELD_DEVELOPER_SETTINGS_BUILT@\n" @ONLY)
set(KELD_LINKER "" CACHE STRING "Linker passed as -fuse-ld= (e.g. lld); empty: the compiler's default")
if(KELD_LINKER)
  add_link_options(-fuse-ld=${KELD_LINKER})
endif()

find_package(Threads REQUIRED)

if(KELD_SHARED_ENGINE)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_link_options(-Wl,--no-as-needed)
endif()

# Standard headers that most sources include, parsed once into a precompiled
# header for each group of targets compiled alike (the engine's libraries, the
# tests, the fuzz targets) instead of once per source or unity batch: in a
# sanitized unity batch they are about a quarter of the compile (an eighth of
# the GCC tree's whole build). Only standard headers, so editing the engine's
# own never rebuilds the header.
option(KELD_PCH "Precompile the common standard headers for the engine, tests and fuzz targets" ON)
set(KELD_PCH_HEADERS algorithm array atomic cmath cstddef cstdint cstdio cstdlib cstring functional limits map
  memory mutex string string_view utility vector)
list(TRANSFORM KELD_PCH_HEADERS REPLACE "(.+)" "$<$<COMPILE_LANGUAGE:CXX>:<\\1$<ANGLE-R>>")

# keld_precompile(<target> <group> [headers...]): the headers given, and with
# KELD_PCH the common standard headers, precompiled for <target>. The first
# target of a group builds the header; the group's other targets reuse it, so
# they must be compiled with the same flags (the headers are the first
# target's).
function(keld_precompile target group)
  # The stress set is one test executable of one unity batch: a header
  # precompiled for it alone takes longer to build (GCC: 6.6 s) than the
  # batch saves with it (0.4 s).
  if(group STREQUAL "tests" AND KELD_TEST_SET STREQUAL "stress")
    return()
  endif()
  set(headers ${ARGN})
  if(KELD_PCH)
    list(PREPEND headers ${KELD_PCH_HEADERS})
  endif()
  if(NOT headers)
    return()
  endif()
  get_property(from GLOBAL PROPERTY KELD_PCH_FROM_${group})
  if(NOT from)
    target_precompile_headers(${target} PRIVATE ${headers})
    set_property(GLOBAL PROPERTY KELD_PCH_FROM_${group} ${target})
  else()
    target_precompile_headers(${target} REUSE_FROM ${from})
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # No time stamps in the header, so ccache can reuse what was built with it.
    target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  endif()
endfunction()

# keld_module(<target> [LIBS deps...]): an OBJECT library of every .cpp in the
# calling folder (recursively). Modules are recorded so executables can link all
# of them whole; self-registering statics are never dropped that way.
# A sub-folder with a CMakeLists.txt of its own is a module of its own and is
# left out of its parent's sources.
function(keld_module name)
  cmake_parse_arguments(M "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  file(GLOB_RECURSE sub_lists ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(sub ${sub_lists})
    get_filename_component(sub_dir ${sub} DIRECTORY)
    list(FILTER srcs EXCLUDE REGEX "^${sub_dir}/")
  endforeach()
  if(srcs)
    add_library(${name} OBJECT ${srcs})
    if(KELD_FUZZ)
      target_compile_options(${name} PRIVATE ${KELD_FUZZ_COVERAGE})
    endif()
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${name} PUBLIC Threads::Threads ${M_LIBS})
    keld_precompile(${name} engine)
  else()
    # Headers only so far.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${name} INTERFACE Threads::Threads ${M_LIBS})
  endif()
  set_property(GLOBAL APPEND PROPERTY KELD_MODULES ${name})
endfunction()

# Links every module recorded so far into <target>. With KELD_SHARED_ENGINE
# the modules are linked once into one shared library that every executable
# uses (the test builds: dozens of executables would otherwise each link the
# whole engine); otherwise each executable links the objects itself. Either
# way every object is kept, so self-registering statics are never dropped.
function(keld_link_modules target)
  get_property(mods GLOBAL PROPERTY KELD_MODULES)
  if(KELD_SHARED_ENGINE)
    if(NOT TARGET keld_engine)
      add_library(keld_engine SHARED)
      target_link_libraries(keld_engine PUBLIC ${mods})
    endif()
    target_link_libraries(${target} PRIVATE keld_engine)
  else()
    target_link_libraries(${target} PRIVATE ${mods})
  endif()
endfunction()
