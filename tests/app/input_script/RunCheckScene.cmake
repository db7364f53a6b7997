# Runs the program's check scene in an offscreen window with the input
# script beside this file and passes on the scene's log lines. Prints
# "SKIPPED" (the test's skip pattern) where no window opens.
#   cmake -DPROGRAM=... -DSCRIPT=... -DSCREENSHOT=... -DDOCUMENTS=... [-DCHECK=ui] -P RunCheckScene.cmake
# CHECK=ui runs check_ui.txt, longer, and passes on the UI window's lines;
# CHECK=fade runs check_scene_fade.txt behind the loading window.
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{ALSOFT_DRIVERS} null)
get_filename_component(folder ${SCREENSHOT} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
file(REMOVE ${SCREENSHOT})
# Just under the test's own limit (app/CMakeLists.txt), so a hang still
# shows what the program wrote.
set(frames 40)
set(scene lit-3d)
# Timed from the first frame: without the loading window.
set(loading --no-loading)
if(CHECK STREQUAL "ui")
  set(frames 80)
  set(scene check-ui)
endif()
# CHECK=fade: behind the loading window, then N asks for a state change;
# the screenshot is taken 0.2 s into the fade's cover.
if(CHECK STREQUAL "fade")
  set(frames 72)
  set(loading "")
endif()
execute_process(
  COMMAND ${PROGRAM} --frames ${frames} --scene ${scene} --size 480x320 ${loading} --input-script ${SCRIPT}
    --screenshot ${SCREENSHOT} --documents ${DOCUMENTS}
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
  "screenshot 480x320 written")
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
    "screenshot 480x320 written")
endif()
if(CHECK STREQUAL "fade")
  set(expected
    "check scene: loading done"
    "check scene: state 1 requested"
    "screenshot 480x320 written")
endif()
set(missing "")
foreach(line IN LISTS expected)
  if(NOT out MATCHES "${line}")
    string(APPEND missing "\n  ${line}")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "lines the scene did not log:${missing}")
endif()
