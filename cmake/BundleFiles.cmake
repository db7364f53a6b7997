# Every file of the bundle: its name in the bundle, where it comes from.
# Fonts come from Debian packages under the names the engine asks for.
keld_bundle_file("Arial.ttf" /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf
  PACKAGE fonts-liberation2)
keld_bundle_file("cyrillic.ttf" /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
  PACKAGE fonts-dejavu-core)
# A collection; the engine opens its face 0 (Noto Sans CJK JP).
keld_bundle_file("asian.otf" /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc
  PACKAGE fonts-noto-cjk)
# The shader library, in the engine's shader dialect: every ".vsh" of
# content/shaders, copied flat.
file(GLOB keld_shader_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/../content/shaders/*.vsh")
foreach(source ${keld_shader_sources})
  get_filename_component(shader_file "${source}" NAME)
  keld_bundle_file("${shader_file}" "${source}")
endforeach()
# The first picture's test pattern, written at build time by tools/test_pattern.
set(KELD_TEST_PATTERN_PNG "${CMAKE_BINARY_DIR}/generated/test_pattern.png")
keld_bundle_file("test_pattern.png" "${KELD_TEST_PATTERN_PNG}" DEPENDS keld_test_pattern_png)
# A block-compressed (DXT5) texture, written at build time by
# tools/compressed_texture: with it the bundle probe finds a compressed
# format the device samples, which deferred lighting needs.
set(KELD_COMPRESSED_TEXTURE_DDS "${CMAKE_BINARY_DIR}/generated/check_compressed.pvr.dxt5.dds")
keld_bundle_file("check_compressed.pvr.dxt5.dds" "${KELD_COMPRESSED_TEXTURE_DDS}" DEPENDS keld_compressed_texture_dds)
# The stand-in models (a textured box, a skinned tube, their variants, side
# files and textures, the tube's animation; the stand-in fighter, its ground
# and the ground's navigation mesh for the battle scene), written at build
# time by tools/stand_in_models.
set(KELD_STAND_IN_MODEL_DIR "${CMAKE_BINARY_DIR}/generated/models")
set(KELD_STAND_IN_MODEL_FILES box.rkm2 box.xml mq_box.rkm2 mq_box.xml hit_box.rkm2 hit_box.xml box.png
  tube.rkm2 tube.xml tube@lq.rkm2 tube@lq.xml tube.png tube.anim
  figure.rkm2 figure.xml mq_figure.rkm2 mq_figure.xml rig.rkm2 rig.xml mq_rig.rkm2 mq_rig.xml hit_rig.rkm2 hit_rig.xml rig.anim
  chain70.rkm2 chain70.xml
  fighter.rkm2 fighter.xml fighter_frames.rkm2 fighter_frames.xml ground.rkm2 ground.xml part.rkm2 part.xml
  fighter.anim fighter.png ground.png battle_ground.bounds2d
  detail_rocks.rkm2 detail_rocks.xml ice.rkm2 ice.xml bramble.rkm2 bramble.xml)
foreach(model_file ${KELD_STAND_IN_MODEL_FILES})
  keld_bundle_file("${model_file}" "${KELD_STAND_IN_MODEL_DIR}/${model_file}" DEPENDS keld_stand_in_model_files)
endforeach()
# The launch scenes' textures, written at build time by tools/scene_textures:
# the display-list scene's and the check scene's (its sky's six faces, ground and sphere).
set(KELD_SCENE_TEXTURE_DIR "${CMAKE_BINARY_DIR}/generated")
set(KELD_SCENE_TEXTURE_PNGS "")
foreach(scene_texture scene_picture.png scene_frame.png scene_tile.png check_sky@ctu.png check_sky@ctd.png
    check_sky@ctl.png check_sky@ctr.png check_sky@ctf.png check_sky@ctb.png check_ground.png check_sphere.png
    check_atlas.png)
  list(APPEND KELD_SCENE_TEXTURE_PNGS "${KELD_SCENE_TEXTURE_DIR}/${scene_texture}")
  keld_bundle_file("${scene_texture}" "${KELD_SCENE_TEXTURE_DIR}/${scene_texture}" DEPENDS keld_scene_textures_png)
endforeach()
# The stand-in binding glyph icons, written at build time by tools/input_glyphs.
set(KELD_INPUT_GLYPH_DIR "${CMAKE_BINARY_DIR}/generated/input_glyphs")
set(KELD_INPUT_GLYPH_PNGS "")
set(keld_input_glyph_names key_mouse_left key_mouse_right key_mouse_wheel_click key_mouse_extra_click
  key_mouse_move key_mouse_drag_left key_mouse_drag_right key_mouse_wheel_up key_mouse_wheel_down key_mouse_wheel
  key_icon_enter key_icon_arrow shadow)
foreach(theme dark light)
  list(APPEND keld_input_glyph_names key_${theme} key_med_${theme} key_long_${theme} button_${theme})
  foreach(suffix stick pause up down left right stick_click dpad)
    list(APPEND keld_input_glyph_names button_${theme}_${suffix})
  endforeach()
endforeach()
foreach(glyph ${keld_input_glyph_names})
  list(APPEND KELD_INPUT_GLYPH_PNGS "${KELD_INPUT_GLYPH_DIR}/${glyph}.png")
  keld_bundle_file("${glyph}.png" "${KELD_INPUT_GLYPH_DIR}/${glyph}.png" DEPENDS keld_input_glyphs_png)
endforeach()
# The top layer's circle mask and rotate icons, written at build time by tools/top_layer_art.
set(KELD_TOP_LAYER_ART_DIR "${CMAKE_BINARY_DIR}/generated/top_layer_art")
set(KELD_TOP_LAYER_ART_PNGS "")
foreach(art ui_reverse_circle_mask icon_rotate_device_to_portrait icon_rotate_device_to_landscape)
  list(APPEND KELD_TOP_LAYER_ART_PNGS "${KELD_TOP_LAYER_ART_DIR}/${art}.png")
  keld_bundle_file("${art}.png" "${KELD_TOP_LAYER_ART_DIR}/${art}.png" DEPENDS keld_top_layer_art_png)
endforeach()
# The effects' particle sheets, images and sprites and the effects gallery's
# ground, written at build time by tools/particle_sheets.
set(KELD_PARTICLE_SHEET_DIR "${CMAKE_BINARY_DIR}/generated/particle_sheets")
set(KELD_PARTICLE_SHEET_PNGS "")
foreach(sheet singleParticles explosionParticles auraParticles shootingParticles environmentParticles sunParticles
              plasmaSphereBW projectileParticles lightningParticles bloodParticles Flame sunHalo gradient_radial
              spark_ember lightbloom rainbow_ring reticle disarm hero_glow2 slash1 effects_gallery_ground)
  list(APPEND KELD_PARTICLE_SHEET_PNGS "${KELD_PARTICLE_SHEET_DIR}/${sheet}.png")
  keld_bundle_file("${sheet}.png" "${KELD_PARTICLE_SHEET_DIR}/${sheet}.png" DEPENDS keld_particle_sheets_png)
endforeach()
# The effect definitions.
keld_bundle_file("effects.keld" "${CMAKE_CURRENT_LIST_DIR}/../content/effects/effects.keld")
# This machine's store: the products it sells (platform/linux/store).
keld_bundle_file("store_catalogue.json" "${CMAKE_CURRENT_LIST_DIR}/../content/config/store_catalogue.json")
# The layout manager's check document.
keld_bundle_file("layout_check.keld" "${CMAKE_CURRENT_LIST_DIR}/../content/ui/layout_check.keld")
# The widgets layout document and its art, written at build time by
# tools/ui_widgets (the panel, the two-frame button, the tick).
set(KELD_UI_WIDGET_DIR "${CMAKE_BINARY_DIR}/generated/ui_widgets")
set(KELD_UI_WIDGET_PNGS "")
foreach(widget_art widgets_panel.png widgets_button.png widgets_tick.png)
  list(APPEND KELD_UI_WIDGET_PNGS "${KELD_UI_WIDGET_DIR}/${widget_art}")
  keld_bundle_file("${widget_art}" "${KELD_UI_WIDGET_DIR}/${widget_art}" DEPENDS keld_ui_widgets_png)
endforeach()
keld_bundle_file("widgets.keld" "${CMAKE_CURRENT_LIST_DIR}/../content/ui/widgets.keld")
# The look of the options screens (framework/screens/options).
keld_bundle_file("options.keld" "${CMAKE_CURRENT_LIST_DIR}/../content/ui/options.keld")
# The look of the pause and end-of-game windows (framework/screens).
keld_bundle_file("pause.keld" "${CMAKE_CURRENT_LIST_DIR}/../content/ui/pause.keld")
keld_bundle_file("end_game.keld" "${CMAKE_CURRENT_LIST_DIR}/../content/ui/end_game.keld")
# The look of the main menu and the profile chooser (framework/screens).
keld_bundle_file("main_menu.keld" "${CMAKE_CURRENT_LIST_DIR}/../content/ui/main_menu.keld")
keld_bundle_file("profiles.keld" "${CMAKE_CURRENT_LIST_DIR}/../content/ui/profiles.keld")
# The look of the store window (framework/screens/store).
keld_bundle_file("store.keld" "${CMAKE_CURRENT_LIST_DIR}/../content/ui/store.keld")
# The look of the multiplayer lobby window (framework/screens/lobby).
keld_bundle_file("lobby.keld" "${CMAKE_CURRENT_LIST_DIR}/../content/ui/lobby.keld")
# The maker's web service settings (site, signing salt, pages).
keld_bundle_file("web_service.json" "${CMAKE_CURRENT_LIST_DIR}/../content/config/web_service.json")
# The heroes' stand-in portraits, written at build time by tools/game_art.
set(KELD_GAME_ART_DIR "${CMAKE_BINARY_DIR}/generated/game_art")
set(KELD_GAME_ART_PNGS "")
foreach(portrait_set "hero_human;11" "hero_dwarf;8" "hero_elf;12")
  list(GET portrait_set 0 portrait_prefix)
  list(GET portrait_set 1 portrait_count)
  foreach(portrait_number RANGE 1 ${portrait_count})
    set(portrait "${portrait_prefix}${portrait_number}.png")
    list(APPEND KELD_GAME_ART_PNGS "${KELD_GAME_ART_DIR}/${portrait}")
    keld_bundle_file("${portrait}" "${KELD_GAME_ART_DIR}/${portrait}" DEPENDS keld_game_art_png)
  endforeach()
endforeach()
# The abilities' stand-in icons (the ability skills' icon names) and the line
# under an ability button's name, from the same tool.
foreach(ability_art heal sword_strike valiant_charge taunt juggernaught retribution holy_shield vengeance_aura
    fire_blast ice_blast lightning_storm black_hole time_shift heavy_shot fortify dynamite auto_turret rage
    warrior_blow unstoppable feral_instincts tremor rune_inscription steadfast_defense forge cutting_arrows
    sniper_shot barrage elven_arrows heightened_senses guillotine incapacitate omega_cut treeman_retinue bark_armor
    damage_channel circle_of_protection mana_blast arcane_magic double_sided_underlay)
  list(APPEND KELD_GAME_ART_PNGS "${KELD_GAME_ART_DIR}/${ability_art}.png")
  keld_bundle_file("${ability_art}.png" "${KELD_GAME_ART_DIR}/${ability_art}.png" DEPENDS keld_game_art_png)
endforeach()
# The other skills' stand-in icons, from the same tool.
foreach(skill_art
    knightly_training leadership counter_attack first_strike revenge valor sword_master heavy_armor
    shield_prowess offensive_shield power_swipe into_the_fray charge parry adrenaline bolster stalwart
    divine_intervention holy_protection holy_light holy_punishment imbued_cape inspire holy_vengeance resolute
    tremor_smash trauma prayer rush blessed god_rays smite mana staff_prowess magi-blood mana_marker
    unstable_magic uninhibited_magic ability_silence shimmer mana_channel magic_blast overload mana_save
    higher_learning lightning_block resolve advanced_weaponry advanced_artillery dwarven_optics unstable_powder
    mines barricade tinker stalwart_defense repulsion_armor siege_shells craftsman last_resort shrapnel repair
    gunpowder_proficiency ferocity tradeoff grudge dual_wield adrenaline_rush axeman nature_spirit savagery
    flurry reckless hatred blood_lust enrage berzerk stampede rune_of_protection hammersmith runic_curse
    lightning_rune counter_spell fire_rune hammer_smash rune_crafting dwarven_inscription healing_rune
    magic_channel rune_anvil hammer_blow iron_strength shield_forge ice_rune swift camoflauge sniper quickness
    precision_aim no_mercy poison_tip sharpened_arrows critical conditioning evasive_arrow natures_touch
    brambles triple_shot nimble forest_magic weapon_master_ability quickstrike offensive_stance cleave
    battlefield_awareness counter_blow weakspot greater_weapon_skill charge_attack backstab master_parry
    elven_magic warlock_blast disarm_ability rending_blow spirit_magic strangle_vines root medicinal_herbs
    wild_growth forest_might wind_spirit wisp_ally sapling nature_shield regrowth natures_wrath
    spirit_of_the_bear elemental_power)
  list(APPEND KELD_GAME_ART_PNGS "${KELD_GAME_ART_DIR}/${skill_art}.png")
  keld_bundle_file("${skill_art}.png" "${KELD_GAME_ART_DIR}/${skill_art}.png" DEPENDS keld_game_art_png)
endforeach()
# The slash wave's crescent, from the same tool.
list(APPEND KELD_GAME_ART_PNGS "${KELD_GAME_ART_DIR}/special_slash.png")
keld_bundle_file("special_slash.png" "${KELD_GAME_ART_DIR}/special_slash.png" DEPENDS keld_game_art_png)
# Text styles of the game's screens that the game's own style table does not
# define yet (game/hud registers them).
keld_bundle_file("game_styles.keld" "${CMAKE_CURRENT_LIST_DIR}/../content/ui/game_styles.keld")
# The look documents of the game's panes.
foreach(pane_look panes_battle panes_hero panes_map panes_heroes panes_forge panes_build)
  keld_bundle_file("${pane_look}.keld" "${CMAKE_CURRENT_LIST_DIR}/../content/ui/${pane_look}.keld")
endforeach()
# The equipment pane's look document.
keld_bundle_file("panes_equipment.keld" "${CMAKE_CURRENT_LIST_DIR}/../content/ui/panes_equipment.keld")
# The game's atlas sheets, at 1x and (but the last) at 4x as "@4x" pictures,
# written at build time by tools/game_atlas from the game's frame table.
set(KELD_GAME_ATLAS_DIR "${CMAKE_BINARY_DIR}/generated/game_atlas")
set(KELD_GAME_ATLAS_PNGS "")
foreach(atlas_sheet hiResSheet1 hiResSheet1@4x hiResSheet2 hiResSheet2@4x hiResSheet3 hiResSheet3@4x hiResSheet4
    hiResSheet4@4x sheet5)
  list(APPEND KELD_GAME_ATLAS_PNGS "${KELD_GAME_ATLAS_DIR}/${atlas_sheet}.png")
  keld_bundle_file("${atlas_sheet}.png" "${KELD_GAME_ATLAS_DIR}/${atlas_sheet}.png" DEPENDS keld_game_atlas_png)
endforeach()
# The game's data file, written at build time by tools/game_data.
set(KELD_GAME_DATA_FILE "${CMAKE_BINARY_DIR}/generated/game_data/skarnveld2.keld")
keld_bundle_file("skarnveld2.keld" "${KELD_GAME_DATA_FILE}" DEPENDS keld_game_data_file)
# The game's display and text fonts.
keld_bundle_file("lionv2c.ttf" /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf PACKAGE fonts-dejavu-core)
keld_bundle_file("FjallaOne-Regular.ttf" /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf PACKAGE fonts-dejavu-core)
# The build's store registration: the bundle identifier and the store id.
keld_bundle_file("bundle_settings.json" "${CMAKE_CURRENT_LIST_DIR}/../content/config/bundle_settings.json")
