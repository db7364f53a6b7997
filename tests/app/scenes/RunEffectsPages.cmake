# Runs every effects page the program lists in its usage text ("effects-..."
# scenes) headless for 60 frames at 1280 x 720, each frame 60 written as
# effects_<page>.png into FOLDER, each in a fresh documents folder. The pages
# are lit forward: their effects are unlit and blended after the lights, so the
# picture is the deferred one, which the software driver draws in a sixth of
# the time (the lighting has tests of its own).
#   cmake -DPROGRAM=... -DFOLDER=... -DDOCUMENTS=... -P RunEffectsPages.cmake
set(ENV{ALSOFT_DRIVERS} null)
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE usage ERROR_VARIABLE usage_err RESULT_VARIABLE rc)
string(REGEX MATCHALL "effects-[a-z0-9-]+" pages "${usage}${usage_err}")
list(REMOVE_DUPLICATES pages)
if(NOT pages)
  message(FATAL_ERROR "no effects page in the usage text:\n${usage}${usage_err}")
endif()
file(MAKE_DIRECTORY ${FOLDER})
foreach(scene IN LISTS pages)
  string(REPLACE "effects-" "" page ${scene})
  set(shot ${FOLDER}/effects_${page}.png)
  file(REMOVE ${shot})
  file(REMOVE_RECURSE ${DOCUMENTS}/${page})
  file(MAKE_DIRECTORY ${DOCUMENTS}/${page})
  file(WRITE ${DOCUMENTS}/${page}/bootup_graphics_prefs.dat "lighting|0\n")
  execute_process(
    COMMAND ${PROGRAM} --headless --scene ${scene} --frames 60 --size 1280x720 --screenshot ${shot}
      --documents ${DOCUMENTS}/${page}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 290)
  string(REGEX MATCHALL "effects: [^\n]*" spawns "${out}${err}")
  list(LENGTH spawns count)
  message("${scene}: ${count} spawns, ${shot}")
  if(NOT rc EQUAL 0 OR NOT EXISTS ${shot})
    message(FATAL_ERROR "${scene} failed (${rc}):\n${out}${err}")
  endif()
endforeach()
