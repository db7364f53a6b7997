# The items' stand-in models (bodies and item models), built in memory by the
# tests that dress models.
add_library(keld_item_models STATIC ${CMAKE_CURRENT_LIST_DIR}/ItemModels.cpp ${CMAKE_CURRENT_LIST_DIR}/GearShape.cpp ${CMAKE_CURRENT_LIST_DIR}/LocomotionClips.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HumanKindModels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UnitKindModels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SkeletonGoblinModels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EnemyEliteModels.cpp)
target_include_directories(keld_item_models PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
target_link_libraries(keld_item_models PUBLIC keld_stand_in_models)
