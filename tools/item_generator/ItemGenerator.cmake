# The item generator's text view, shared by the tests, and its program.
# The users link the engine themselves.
add_library(keld_item_tools STATIC ${CMAKE_CURRENT_LIST_DIR}/ItemDump.cpp)
target_include_directories(keld_item_tools PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
add_executable(keld_item_dump ${CMAKE_CURRENT_LIST_DIR}/item_dump_main.cpp)
target_link_libraries(keld_item_dump PRIVATE keld_item_tools)
keld_link_modules(keld_item_dump)
