# The program's bundle: files copied by the build into a `resources` folder.
# One table names every bundle file and where it comes from; each folder that
# holds a bundle (the program's, the tests') gets every file of the table.
include_guard(GLOBAL)

# keld_bundle_file(<name> <source> [PACKAGE <debian package>] [DEPENDS <targets or files>...])
# Adds <name> to the table, copied from <source>. A source from a Debian package
# must exist at configure time; when it does not, configure stops and names the
# package. Generated sources name what makes them in DEPENDS.
function(keld_bundle_file name source)
  cmake_parse_arguments(B "" "PACKAGE" "DEPENDS" ${ARGN})
  if(B_PACKAGE AND NOT EXISTS "${source}")
    message(FATAL_ERROR "Bundle file ${name} is copied from ${source}, which is missing: "
      "install the Debian package ${B_PACKAGE} (scripts/install-deps.sh installs scripts/packages.txt).")
  endif()
  set_property(GLOBAL APPEND PROPERTY KELD_BUNDLE_NAMES "${name}")
  set_property(GLOBAL PROPERTY "KELD_BUNDLE_SOURCE_${name}" "${source}")
  set_property(GLOBAL PROPERTY "KELD_BUNDLE_DEPENDS_${name}" "${B_DEPENDS}")
endfunction()

# keld_bundle(<target> <folder>): before <target> builds, copies every file of
# the table into <folder>. Targets that name the same folder share one copy,
# made at the first call: register bundle files before it (the program and
# the tests are added after the libraries). One command copies the whole
# folder (cmake/BundleCopy.cmake, from a list written here): a cmake process
# per file cost each tree some 1,400 starts, a fortieth of its build. Files
# that are already as their source keep their time stamps.
function(keld_bundle target folder)
  get_filename_component(folder "${folder}" ABSOLUTE)
  string(MD5 folder_hash "${folder}")
  set(copy_target "keld_bundle_${folder_hash}")
  if(NOT TARGET ${copy_target})
    get_property(names GLOBAL PROPERTY KELD_BUNDLE_NAMES)
    set(outputs "")
    set(sources "")
    set(all_depends "")
    set(pairs "")
    foreach(name ${names})
      get_property(source GLOBAL PROPERTY "KELD_BUNDLE_SOURCE_${name}")
      get_property(depends GLOBAL PROPERTY "KELD_BUNDLE_DEPENDS_${name}")
      list(APPEND outputs "${folder}/${name}")
      list(APPEND sources "${source}")
      list(APPEND all_depends ${depends})
      string(APPEND pairs "${source}\n${folder}/${name}\n")
    endforeach()
    list(REMOVE_DUPLICATES all_depends)
    set(list_file "${PROJECT_BINARY_DIR}/bundle-lists/${folder_hash}.txt")
    # Rewritten only when the table changes, so an unchanged table does not
    # copy again.
    set(written "")
    if(EXISTS "${list_file}")
      file(READ "${list_file}" written)
    endif()
    if(NOT written STREQUAL pairs)
      file(WRITE "${list_file}" "${pairs}")
    endif()
    list(LENGTH names count)
    file(RELATIVE_PATH shown "${PROJECT_BINARY_DIR}" "${folder}")
    add_custom_command(OUTPUT ${outputs}
      COMMAND ${CMAKE_COMMAND} -DKELD_BUNDLE_LIST=${list_file} -P "${PROJECT_SOURCE_DIR}/cmake/BundleCopy.cmake"
      DEPENDS ${sources} ${all_depends} "${list_file}" "${PROJECT_SOURCE_DIR}/cmake/BundleCopy.cmake"
      COMMENT "Bundle: ${count} files into ${shown}" VERBATIM)
    add_custom_target(${copy_target} DEPENDS ${outputs})
  endif()
  add_dependencies(${target} ${copy_target})
endfunction()

# keld_test_bundle(<target>): the tests' bundle folder in the build tree, known
# to the target's sources as KELD_TEST_BUNDLE_DIR (with a trailing "/").
function(keld_test_bundle target)
  set(folder "${PROJECT_BINARY_DIR}/test-bundle")
  keld_bundle(${target} "${folder}")
  target_compile_definitions(${target} PRIVATE KELD_TEST_BUNDLE_DIR="${folder}/")
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/BundleFiles.cmake)
