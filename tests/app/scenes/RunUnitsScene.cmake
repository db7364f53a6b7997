# Runs the program headless on a units scene at 1280 x 720 for FRAMES frames
# in a fresh documents folder, writes its last frame to SCREENSHOT and what
# it printed beside it (the picture's name with ".log"), and fails unless it
# built every kind without a content miss.
#   cmake -DPROGRAM=... -DSCENE=units -DFRAMES=10 -DSCREENSHOT=... -DDOCUMENTS=... -P RunUnitsScene.cmake
set(ENV{ALSOFT_DRIVERS} null)
file(REMOVE_RECURSE ${DOCUMENTS})
file(MAKE_DIRECTORY ${DOCUMENTS})
get_filename_component(folder ${SCREENSHOT} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
file(REMOVE ${SCREENSHOT})
execute_process(
  COMMAND ${PROGRAM} --headless --no-loading --scene ${SCENE} --frames ${FRAMES} --size 1280x720
    --screenshot ${SCREENSHOT} --documents ${DOCUMENTS}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 570)
file(WRITE ${SCREENSHOT}.log "${out}${err}")
message("${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the program ended with ${rc}")
endif()
if(NOT EXISTS ${SCREENSHOT})
  message(FATAL_ERROR "the program wrote no picture")
endif()
foreach(line "units: built 121" "units: content misses 0")
  string(FIND "${out}${err}" "${line}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the program did not log \"${line}\"")
  endif()
endforeach()
