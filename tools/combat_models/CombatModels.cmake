# The combatants' stand-in models: the builders (linked by the tests that
# dress combatants) and the program that writes them into the bundle.
add_library(keld_combat_models STATIC ${CMAKE_CURRENT_LIST_DIR}/CombatModels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TrapModels.cpp ${CMAKE_CURRENT_LIST_DIR}/NpcModels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BuildingModels.cpp ${CMAKE_CURRENT_LIST_DIR}/HeroModels.cpp)
target_sources(keld_combat_models PRIVATE ${CMAKE_CURRENT_LIST_DIR}/HordeModels.cpp)
target_include_directories(keld_combat_models PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
target_link_libraries(keld_combat_models PUBLIC keld_stand_in_models)
add_executable(keld_combat_models_tool ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(keld_combat_models_tool PRIVATE keld_combat_models)
keld_link_modules(keld_combat_models_tool)
set(KELD_COMBAT_MODEL_DIR "${CMAKE_BINARY_DIR}/generated/combat_models")
set(KELD_COMBAT_MODEL_FILES projectile_arrow.rkm2 projectile_arrow.xml projectile_arrow.png projectile_bomb.rkm2
  projectile_bomb.xml TNT.rkm2 TNT.xml TNT.png mine.rkm2 mine.xml mine.png
  human_castle_idle.rkm2 human_castle_idle.xml dwarf_castle_idle.rkm2 dwarf_castle_idle.xml scribe.rkm2 scribe.xml
  female_peasant.rkm2 female_peasant.xml treasure_chest.rkm2 treasure_chest.xml human_head.rkm2 human_head.xml
  NPC_equipment_blacksmith.rkm2 NPC_equipment_blacksmith.xml elf_equipment_back_cloak1.rkm2
  elf_equipment_back_cloak1.xml npc_stand_in.png)
# The castle's structures.
foreach(stem wall0 wall1 wall2 wall3 wall4 wall5 wall6 wall7 wall8 wall9 gate1 gate2 gate3 gate4 outpost_keep
    evil_outpost_keep obelisk crystal_tower cannon_tower_base ballista_tower_base cannon_tower_turret
    ballista_tower_turret)
  list(APPEND KELD_COMBAT_MODEL_FILES ${stem}.rkm2 ${stem}.xml)
endforeach()
# The heroes' race parts.
list(APPEND KELD_COMBAT_MODEL_FILES skeleton.rkm2 skeleton.xml skeleton_head.rkm2 skeleton_head.xml elf_hair.rkm2
  elf_hair.xml elf_ears.rkm2 elf_ears.xml hero_parts_stand_in.png)
# The enemy horde's bodies and gear.
foreach(stem orc hyena_orc_rider mummy troll human_mage wraith ghost catapult orc_weapon_sword orc_weapon_axe
    orc_equipment_helmet orc_equipment_horns orc_equipment_metaljaw orc_equipment_hood orc_equipment_shoulder_l
    orc_equipment_shoulder_r orc_equipment_shoulder_skulls orc_equipment_armor orc_equipment_fur
    troll_equipment_helmet troll_equipment_armor equipment_ghoul_back2_trophyrack goblin_equipment_shield1
    mummy_equipment_shield1 mummy_equipment_shield3 mummy_equipment_beard mummy_equipment_addon_tunic)
  list(APPEND KELD_COMBAT_MODEL_FILES ${stem}.rkm2 ${stem}.xml)
endforeach()
list(APPEND KELD_COMBAT_MODEL_FILES horde_stand_in.png)
list(APPEND KELD_COMBAT_MODEL_FILES castle_stone.png castle_dark.png castle_wood.png castle_crystal.png)
list(TRANSFORM KELD_COMBAT_MODEL_FILES PREPEND "${KELD_COMBAT_MODEL_DIR}/" OUTPUT_VARIABLE combat_model_outputs)
add_custom_command(OUTPUT ${combat_model_outputs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KELD_COMBAT_MODEL_DIR}
  COMMAND keld_combat_models_tool ${KELD_COMBAT_MODEL_DIR}
  DEPENDS keld_combat_models_tool
  COMMENT "Combat models" VERBATIM)
add_custom_target(keld_combat_model_files DEPENDS ${combat_model_outputs})
foreach(model_file ${KELD_COMBAT_MODEL_FILES})
  keld_bundle_file("${model_file}" "${KELD_COMBAT_MODEL_DIR}/${model_file}" DEPENDS keld_combat_model_files)
endforeach()
