# Runs the program headless on its check scene with a shadows mode chosen in
# a fresh documents folder's boot-up prefs, and writes the last frame. The
# shadows are compared in the forward-lit frame.
#   cmake -DPROGRAM=... -DMODE=... -DSCREENSHOT=... -DDOCUMENTS=... -P RunShadowScene.cmake
set(ENV{ALSOFT_DRIVERS} null)
file(REMOVE_RECURSE ${DOCUMENTS})
file(MAKE_DIRECTORY ${DOCUMENTS})
file(WRITE ${DOCUMENTS}/bootup_graphics_prefs.dat "shadows_mode|${MODE}\nlighting|0\n")
get_filename_component(folder ${SCREENSHOT} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
file(REMOVE ${SCREENSHOT})
execute_process(
  COMMAND ${PROGRAM} --headless --frames 30 --size 640x360 --screenshot ${SCREENSHOT} --documents ${DOCUMENTS}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 100)
message("${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the program ended with ${rc}")
endif()
