# The unit kinds' stand-in bodies and item models in the bundle: the tool
# writes them into KELD_UNIT_BUNDLE_DIR, and the bundle table copies each
# listed file from there. A file the table has already (a combatant's model
# the kinds extend) is copied from here instead, as the unit tests lay it
# out. Include after the combatants' models.
add_executable(keld_unit_bundle_tool ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_include_directories(keld_unit_bundle_tool PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(keld_unit_bundle_tool PRIVATE keld_item_models keld_combat_models)
keld_link_modules(keld_unit_bundle_tool)
include(${CMAKE_CURRENT_LIST_DIR}/UnitBundleFiles.cmake)
if(KELD_UNIT_BUNDLE_FILES)
set(KELD_UNIT_BUNDLE_DIR "${CMAKE_BINARY_DIR}/generated/unit_content")
set(unit_bundle_list "${CMAKE_BINARY_DIR}/generated/unit_content_files.txt")
list(JOIN KELD_UNIT_BUNDLE_FILES "\n" unit_bundle_lines)
file(WRITE "${unit_bundle_list}.new" "${unit_bundle_lines}\n")
file(COPY_FILE "${unit_bundle_list}.new" "${unit_bundle_list}" ONLY_IF_DIFFERENT)
list(TRANSFORM KELD_UNIT_BUNDLE_FILES PREPEND "${KELD_UNIT_BUNDLE_DIR}/" OUTPUT_VARIABLE unit_bundle_outputs)
# A file the list lacks (new content not listed yet) still reaches the
# program's bundle, with a warning in the build's output.
add_custom_command(OUTPUT ${unit_bundle_outputs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KELD_UNIT_BUNDLE_DIR} ${CMAKE_BINARY_DIR}/app/resources
  COMMAND keld_unit_bundle_tool ${KELD_UNIT_BUNDLE_DIR} ${unit_bundle_list} ${CMAKE_BINARY_DIR}/app/resources
  DEPENDS keld_unit_bundle_tool ${unit_bundle_list}
  COMMENT "Unit content" VERBATIM)
add_custom_target(keld_unit_bundle_files DEPENDS ${unit_bundle_outputs})
get_property(unit_bundle_taken GLOBAL PROPERTY KELD_BUNDLE_NAMES)
foreach(unit_file ${KELD_UNIT_BUNDLE_FILES})
  if(unit_file IN_LIST unit_bundle_taken)
    set_property(GLOBAL PROPERTY "KELD_BUNDLE_SOURCE_${unit_file}" "${KELD_UNIT_BUNDLE_DIR}/${unit_file}")
    set_property(GLOBAL PROPERTY "KELD_BUNDLE_DEPENDS_${unit_file}" keld_unit_bundle_files)
  else()
    keld_bundle_file("${unit_file}" "${KELD_UNIT_BUNDLE_DIR}/${unit_file}" DEPENDS keld_unit_bundle_files)
  endif()
endforeach()
endif()
