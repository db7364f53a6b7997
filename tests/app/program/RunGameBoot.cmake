# Runs the program as the game (no --scene) for 60 frames from a fresh
# documents folder and checks its log: the application built with its 53
# text styles and 501 atlas frames (the test machine's screens are below
# 2.9 pixels a stage unit), then its first frame. With WINDOW it runs in
# SDL's offscreen window at 1280 x 720 and writes the last frame to
# SCREENSHOT for the test that reads it.
#   cmake -DPROGRAM=... -DDOCUMENTS=... [-DWINDOW=1 -DSCREENSHOT=...] -P RunGameBoot.cmake
set(ENV{ALSOFT_DRIVERS} null)
file(REMOVE_RECURSE ${DOCUMENTS})
set(args --frames 60 --documents ${DOCUMENTS})
if(WINDOW)
  set(ENV{SDL_VIDEODRIVER} offscreen)
  get_filename_component(folder ${SCREENSHOT} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  file(REMOVE ${SCREENSHOT})
  list(APPEND args --size 1280x720 --screenshot ${SCREENSHOT})
else()
  list(PREPEND args --headless)
endif()
# Just under the test's own limit (app/CMakeLists.txt), so a hang still
# shows what the program wrote.
execute_process(COMMAND ${PROGRAM} ${args}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 570)
set(log "${out}${err}")
message("${log}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the program ended with ${rc}")
endif()
foreach(line "\ngame: application built, 53 text styles, 501 atlas frames\n" "\ngame: first frame after [0-9]+ ms\n"
    "\n60 frames ran")
  if(NOT log MATCHES "${line}")
    message(FATAL_ERROR "the log lacks the line \"${line}\"")
  endif()
endforeach()
# Built once, from the bundle's own data file and settings; the first frame
# logged once, not every frame.
foreach(once "game: application built" "game: first frame after")
  string(REGEX MATCHALL "${once}" found "${log}")
  list(LENGTH found found_count)
  if(NOT found_count EQUAL 1)
    message(FATAL_ERROR "the log has \"${once}\" ${found_count} times")
  endif()
endforeach()
if(log MATCHES "cannot load data file|bundle settings")
  message(FATAL_ERROR "the bundle lacks the game's data file or settings")
endif()
if(WINDOW AND NOT EXISTS ${SCREENSHOT})
  message(FATAL_ERROR "the program wrote no picture")
endif()
