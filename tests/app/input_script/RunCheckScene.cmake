# Runs the program's check scene in an offscreen window with the input
# script beside this file and passes on the scene's log lines. Prints
# "SKIPPED" (the test's skip pattern) where no window opens.
#   cmake -DPROGRAM=... -DSCRIPT=... -DSCREENSHOT=... -DDOCUMENTS=... [-DCHECK=ui] [-DSIZE=WxH]
#     -P RunCheckScene.cmake
# CHECK=ui runs check_ui.txt, longer, and passes on the UI window's lines;
# CHECK=fade runs check_scene_fade.txt behind the loading window; CHECK=two
# clicks the UI window's "Two" toggle where the stage puts it at SIZE (the
# script is written here); CHECK=resize runs SCRIPT in the UI scene and
# expects the stage of an 800 x 600 window. CHECK=screens runs the
# framework's screens from a fresh documents folder, its "screens: " lines
# expected in order, and CHECK=screens_restart starts again on the same
# folder (no chooser then); CHECK=screens_1080 is the screens run at
# 1920 x 1080, its pictures named with "_1080". Every screens run fails on a
# "screens: layout: " line (a text, list or key cap out of place). CHECK=battle runs the battle scene, its
# "battle: " lines expected in order (the script is written for 1280x720);
# CHECK=battle_keys runs it with W and D held and expects a diagonal walk.
# SIZE is the window's first size (480x320 unless given).
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{ALSOFT_DRIVERS} null)
get_filename_component(folder ${SCREENSHOT} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
file(REMOVE ${SCREENSHOT})
if(NOT SIZE)
  set(SIZE 480x320)
endif()
set(final_size ${SIZE})
# Just under the test's own limit (app/CMakeLists.txt), so a hang still
# shows what the program wrote.
set(frames 40)
set(scene lit-3d)
# Timed from the first frame: without the loading window.
set(loading --no-loading)
if(CHECK STREQUAL "ui")
  set(frames 90)
  set(scene check-ui)
endif()
if(CHECK STREQUAL "two" OR CHECK STREQUAL "resize")
  set(frames 40)
  set(scene check-ui)
endif()
if(CHECK STREQUAL "two")
  # The toggle's centre in stage units, times the pixel scale, y down. The
  # panel (widgets.keld "check_ui") is 470 x 176, centred across the stage
  # and 28 above its middle; "Two" is 56 x 24 at (200, 146) in it. For a
  # landscape window of aspect 1.5 or more the stage is 320 high and
  # 320 * W / H wide, one unit H / 320 pixels: the centre is at stage
  # (stage width / 2 - 235 + 228, 160 - 88 + 28 + 158), in pixels
  # (W / 2 - 7 H / 320, (320 - 258) H / 320).
  string(REPLACE "x" ";" wh ${SIZE})
  list(GET wh 0 w)
  list(GET wh 1 h)
  math(EXPR click_x "${w} / 2 - (7 * ${h} + 160) / 320")
  math(EXPR click_y "(62 * ${h} + 160) / 320")
  set(SCRIPT ${folder}/check_ui_two_${SIZE}.txt)
  file(WRITE ${SCRIPT} "# The \"Two\" toggle at ${SIZE}.\n10 click ${click_x} ${click_y}\n")
endif()
if(CHECK STREQUAL "resize")
  set(final_size 800x600)
endif()
set(shot_suffix "")
if(CHECK STREQUAL "screens_1080")
  set(shot_suffix "_1080")
endif()
if(CHECK MATCHES "^screens")
  set(scene check-screens)
  set(loading "")
  set(frames 625)
  if(NOT CHECK STREQUAL "screens_restart")
    file(REMOVE_RECURSE ${DOCUMENTS})
  else()
    set(frames 60)
  endif()
endif()
if(CHECK STREQUAL "battle")
  set(scene battle)
  set(loading "")
  set(frames 290)
endif()
if(CHECK STREQUAL "battle_keys")
  set(scene battle)
  set(loading "")
  set(frames 130)
endif()
# CHECK=pane-map taps outpost 6003 on the world map pane; CHECK=pane-map-travel
# then presses Travel (both scripts are written for 1280x720).
if(CHECK MATCHES "^pane-map(-travel)?$")
  set(scene ${CHECK})
  # Past the credit, 1.25 s after the map was built.
  set(frames 90)
endif()
# CHECK=pane-skills taps the first skill and "Upgrade" on the skill pane.
if(CHECK STREQUAL "pane-skills")
  set(scene pane-skills)
  set(frames 90)
endif()
# CHECK=pane-forge presses the forge pane's main button (a weapon crafted)
# and then the primary button (written for 1280x720).
if(CHECK STREQUAL "pane-forge")
  set(scene pane-forge)
  set(frames 90)
endif()
# CHECK=fade: behind the loading window, then N asks for a state change;
# the screenshot is taken 0.2 s into the fade's cover.
if(CHECK STREQUAL "fade")
  set(frames 72)
  set(loading "")
endif()
# These checks read the UI's and the scene's answers, not the lighting: the
# scene is lit forward, which the software driver draws in a seventh of the
# deferred pipeline's time at 1280 x 720 (the lighting has tests of its own).
# Not the scripts with a game pad: the pad is read as a state once per main
# thread tick, and frames that quick let a press and its release fall into
# one tick. The screens keep the fresh folder's own prefs.
if(CHECK MATCHES "^(two|resize|fade|battle|battle_keys)$")
  file(MAKE_DIRECTORY ${DOCUMENTS})
  file(WRITE ${DOCUMENTS}/bootup_graphics_prefs.dat "lighting|0\n")
elseif(NOT CHECK MATCHES "^screens")
  file(REMOVE ${DOCUMENTS}/bootup_graphics_prefs.dat)
endif()
# LAG (milliseconds): every pump of the script comes that late, as on a
# loaded machine; the checks stay the same.
set(lag "")
if(DEFINED LAG)
  set(lag --input-lag ${LAG})
endif()
execute_process(
  COMMAND ${PROGRAM} --frames ${frames} --scene ${scene} --size ${SIZE} ${loading} --input-script ${SCRIPT}
    --screenshot ${SCREENSHOT} --documents ${DOCUMENTS} ${lag}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 570)
string(APPEND out "${err}")
if(out MATCHES "needs the window, and none opens here")
  message("SKIPPED: no window can open here (SDL offscreen video driver)")
  return()
endif()
message("${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the program ended with ${rc}")
endif()
# Each answer the script asks for, as the scene logs it.
set(expected
  "check scene: marker colour [0-9]+ [^\n]* by tap"
  "check scene: Move \\(1\\.00, [-0-9.]+\\) by keyboard"
  "check scene: marker moved right by \\([1-9][0-9.]*, [-0-9.]+\\)[^\n]* by keyboard"
  "check scene: input mode game pad"
  "check scene: pad map shown: A [^,\n]+, B [^,\n]+, X"
  "check scene: Move \\(1\\.00, [-0-9.]+\\) by game pad"
  "check scene: marker moved right by \\([1-9][0-9.]*, [-0-9.]+\\)[^\n]* by game pad"
  "check scene: marker colour [0-9]+ [^\n]* by game pad"
  "ui: clicked colour"
  "check scene: marker colour [0-9]+ [^\n]* by button"
  "check scene: stick held by touch"
  "check scene: marker moved right by \\([1-9][0-9.]*, [-0-9.]+\\)[^\n]* by touch"
  "screenshot ${final_size} written")
if(CHECK STREQUAL "ui")
  set(expected
    "ui: focus helpBtn"
    "ui: focus tabA"
    "ui: focus tabB"
    "ui: focus tabC"
    "ui: toggle tabC on"
    "ui: toggle tabB on"
    "ui: picked [a-z]+"
    "ui: slider 0\\.[1-9][0-9]"
    "ui: clicked okBtn"
    "ui: text hello"
    "screenshot ${final_size} written")
endif()
if(CHECK STREQUAL "fade")
  set(expected
    "check scene: loading done"
    "check scene: state 1 requested"
    "screenshot ${final_size} written")
endif()
if(CHECK STREQUAL "two")
  set(expected
    "input script: 10 click ${click_x} ${click_y}"
    "ui: toggle tabB on"
    "screenshot ${final_size} written")
endif()
if(CHECK STREQUAL "resize")
  # The stage of the first size, then of 800 x 600.
  set(expected
    "check scene: stage 568\\.9 x 320\\.0"
    "check scene: stage 480\\.0 x 360\\.0"
    "screenshot ${final_size} written")
endif()
# The map: the credit of 6002's crystals, 6003 selected, and with Travel the
# battle state asked for with level 200 and land 6003.
if(CHECK MATCHES "^pane-map(-travel)?$")
  set(expected
    "panes: banners btn,crystal"
    "panes: credit 3 crystals"
    "panes: selected land 6003 "
    "screenshot ${final_size} written")
  if(CHECK STREQUAL "pane-map-travel")
    list(APPEND expected "panes: travel level 200 land 6003 state 5980 accepted")
  endif()
endif()
# The skill pane: the first skill learned at level 1, 2 of 3 points left.
if(CHECK STREQUAL "pane-skills")
  set(expected
    "panes: skill .* learned level 1, 2 points left"
    "screenshot ${final_size} written")
endif()
# The forge: a weapon crafted for 3 crystals, then worn in the main hand.
if(CHECK STREQUAL "pane-forge")
  set(expected
    "panes: crafted .* rarity [1-6] for 3 crystals"
    "panes: equipped .* in rhand"
    "screenshot ${final_size} written")
endif()
# The screens' and the battle's lines in the order they come, none of them
# missing.
set(forbidden "")
if(CHECK STREQUAL "battle")
  # After the drag on the move stick a new position, after the drag on the
  # field a new yaw; the bow chosen, an arrow of the controlled fighter's;
  # after the double tap on the stick the yaw again; the pause window opened
  # by the key and closed by the same key.
  set(expected
    "battle: ready at \\(0, 70\\) yaw 0 hp 400"
    "battle: HP text HP: 400 / 400"
    "input script: 66 mouse move"
    "battle: position \\([-0-9]+, [-0-9]+\\)"
    "input script: 105 mouse down"
    "battle: yaw [-0-9]+"
    "input script: 120 click"
    "battle: weapon bow"
    "input script: 130 mouse down"
    "battle: projectiles [0-9]+, [1-9][0-9]* of them the controlled fighter's"
    "input script: 180 click"
    "battle: yaw [-0-9]+"
    "input script: 211 key up ESC"
    "battle: pause window opened"
    "screenshot battle_paused 1280x720 written"
    "input script: 251 key up ESC"
    "battle: pause window closed"
    "screenshot ${final_size} written")
endif()
if(CHECK MATCHES "^screens(_1080)?$")
  set(expected
    "screens: Jump bound to SPACE"
    "screens: music 1"
    "screens: menu shown"
    "screens: chooser opened"
    "screens: greeting Hello Guest!"
    "screenshot check_screens_profiles${shot_suffix} ${final_size} written"
    "screens: chooser closed"
    "screens: greeting Hello Tess!"
    "screenshot check_screens_menu${shot_suffix} ${final_size} written"
    "screens: options opened"
    "screens: Jump row shows a glyph"
    "screens: music 0"
    "screenshot check_screens_options${shot_suffix} ${final_size} written"
    "screens: tab Controls"
    "screenshot check_screens_controls${shot_suffix} ${final_size} written"
    "screens: key mappings opened"
    "screenshot check_screens_mappings${shot_suffix} ${final_size} written"
    "screens: capture prompt shown"
    "screenshot check_screens_remap${shot_suffix} ${final_size} written"
    "screens: Jump bound to K"
    "screens: Jump row shows K"
    "screenshot check_screens_remapped${shot_suffix} ${final_size} written"
    "screens: key mappings closed"
    "screens: options closed"
    "screens: state 5980"
    "screens: pause opened"
    "screenshot check_screens_pause${shot_suffix} ${final_size} written"
    "screens: pause closed"
    "screens: end of game step 0"
    "screens: end of game step 3"
    "screenshot check_screens_end${shot_suffix} ${final_size} written"
    "screens: end of game step 4"
    "screens: state -100"
    "screens: menu shown"
    "screens: greeting Hello Tess!"
    "screens: chooser opened"
    "screenshot check_screens_chooser${shot_suffix} ${final_size} written"
    "screenshot ${final_size} written")
endif()
if(CHECK STREQUAL "battle_keys")
  # The walk from (0, 70) while both keys are held, as the last position
  # logged before they go up: both coordinates moved, by about as much.
  set(expected
    "battle: ready at \\(0, 70\\) yaw 0 hp 400"
    "input script: 61 key down D"
    "battle: position \\([-0-9]+, [-0-9]+\\)"
    "screenshot ${final_size} written")
  string(FIND "${out}" "input script: 61 key down D" from)
  string(FIND "${out}" "input script: 120 key up W" to)
  math(EXPR span "${to} - ${from}")
  string(SUBSTRING "${out}" ${from} ${span} held)
  string(REGEX MATCHALL "battle: position \\([-0-9]+, [-0-9]+\\)" walked "${held}")
  list(LENGTH walked walks)
  if(walks EQUAL 0)
    message(FATAL_ERROR "the fighter did not walk while W and D were held")
  endif()
  list(GET walked -1 last)
  string(REGEX MATCH "\\((-?[0-9]+), (-?[0-9]+)\\)" pair "${last}")
  set(dx ${CMAKE_MATCH_1})
  math(EXPR dz "${CMAKE_MATCH_2} - 70")
  foreach(d dx dz)
    if(${${d}} LESS 0)
      math(EXPR ${d} "-${${d}}")
    endif()
  endforeach()
  math(EXPR twice_dx "2 * ${dx}")
  math(EXPR twice_dz "2 * ${dz}")
  if(dx LESS 3 OR dz LESS 3 OR twice_dx LESS dz OR twice_dz LESS dx)
    message(FATAL_ERROR "W and D held walked no diagonal: ${last} from (0, 70)")
  endif()
  message("diagonal walk: ${last} from (0, 70)")
endif()
if(CHECK MATCHES "^(screens|screens_1080|battle|battle_keys)$")
  set(rest "${out}")
  foreach(line IN LISTS expected)
    string(REGEX MATCH "${line}[^\n]*\n" found "${rest}")
    if(NOT found)
      message(FATAL_ERROR "the scene did not log, after the lines before it: ${line}")
    endif()
    string(FIND "${rest}" "${found}" at)
    string(LENGTH "${found}" length)
    math(EXPR at "${at} + ${length}")
    string(SUBSTRING "${rest}" ${at} -1 rest)
  endforeach()
endif()
if(CHECK STREQUAL "screens_restart")
  set(expected
    "screens: Jump bound to K"
    "screens: music 0"
    "screens: greeting Hello Tess!"
    "screenshot ${final_size} written")
  set(forbidden "screens: chooser opened")
endif()
if(CHECK MATCHES "^screens")
  list(APPEND forbidden "screens: layout: ")
endif()
foreach(line IN LISTS forbidden)
  if(out MATCHES "${line}")
    message(FATAL_ERROR "the scene logged what it must not: ${line}")
  endif()
endforeach()
set(missing "")
foreach(line IN LISTS expected)
  if(NOT out MATCHES "${line}")
    string(APPEND missing "\n  ${line}")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "lines the scene did not log:${missing}")
endif()
# The battle's lines depend on the frames alone: the run without lag keeps
# them beside its documents folder, and a run with LAG must log the same.
if(CHECK STREQUAL "battle")
  string(REGEX MATCHALL "battle: [^\n]*" battle_lines "${out}")
  get_filename_component(lines_dir ${DOCUMENTS} DIRECTORY)
  set(lines_file ${lines_dir}/battle_input_lines.txt)
  if(NOT DEFINED LAG)
    file(WRITE ${lines_file} "${battle_lines}")
  elseif(EXISTS ${lines_file})
    file(READ ${lines_file} reference)
    if(NOT reference STREQUAL "${battle_lines}")
      message(FATAL_ERROR "with every pump ${LAG} ms late the battle logged other lines:\n"
        "${battle_lines}\nwithout lag:\n${reference}")
    endif()
  else()
    message(FATAL_ERROR "no lines of the run without lag to compare with: ${lines_file}")
  endif()
endif()
