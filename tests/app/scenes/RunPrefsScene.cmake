# Runs the program headless on its check scene (or SCENE) with the boot-up
# prefs given as a list of "key|value" lines in a fresh documents folder, and
# writes the last frame, at 640x360 unless SIZE names another window size,
# after 30 frames unless FRAMES says how many.
#   cmake -DPROGRAM=... "-DPREFS=lighting|1;ssao|1" -DSCREENSHOT=... -DDOCUMENTS=... [-DSIZE=320x180]
#     [-DSCENE=check-ui] [-DFRAMES=90] -P RunPrefsScene.cmake
set(ENV{ALSOFT_DRIVERS} null)
if(NOT SIZE)
  set(SIZE 640x360)
endif()
if(NOT FRAMES)
  set(FRAMES 30)
endif()
file(REMOVE_RECURSE ${DOCUMENTS})
file(MAKE_DIRECTORY ${DOCUMENTS})
set(lines "")
foreach(line IN LISTS PREFS)
  string(APPEND lines "${line}\n")
endforeach()
file(WRITE ${DOCUMENTS}/bootup_graphics_prefs.dat "${lines}")
get_filename_component(folder ${SCREENSHOT} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
file(REMOVE ${SCREENSHOT})
# Just under the test's own limit (app/CMakeLists.txt), so a hang still
# shows what the program wrote.
if(NOT SCENE)
  set(SCENE lit-3d)
endif()
set(scene --scene ${SCENE})
execute_process(
  COMMAND ${PROGRAM} --headless --no-loading ${scene} --frames ${FRAMES} --size ${SIZE} --screenshot ${SCREENSHOT}
    --documents ${DOCUMENTS}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 570)
message("${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the program ended with ${rc}")
endif()
if(NOT EXISTS ${SCREENSHOT})
  message(FATAL_ERROR "the program wrote no picture")
endif()
