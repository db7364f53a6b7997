# The dwarf, elf, beast and machine unit kinds' own: the crossbow's release
# (a short dry snap), and the elephant's trumpet as it attacks and its fall
# as it dies. The cannon crew's shouts are the human kinds' dwarf voices.
list(APPEND keld_sounds
  "crossbow-release1.wav|-r 22050 -c 1|-b 16|synth 0.15 pinknoise gain -6 bandpass 1800 600 fade 0 0.15 0.12"
  "crossbow-release2.wav|-r 22050 -c 1|-b 16|synth 0.15 pinknoise gain -6 bandpass 2100 600 fade 0 0.15 0.12"
  "elephant_attack.wav|-r 22050 -c 1|-b 16|synth 0.6 sawtooth 300-520 gain -12 lowpass 1200 tremolo 14 30 fade 0.02 0.6 0.2"
  "elephant_death.wav|-r 22050 -c 1|-b 16|synth 0.9 sawtooth 260-90 gain -10 lowpass 800 fade 0.01 0.9 0.5")
# The catapult's wind-up, release and crew calls (also a goblin kind's): a
# creak, a thump and four short shouts, added unless already listed.
set(unit_kind_catapult_sounds
  "catapult_retract.wav|-r 22050 -c 1|-b 16|synth 0.5 brownnoise gain -6 bandpass 500 200 tremolo 18 70 fade 0.02 0.5 0.1"
  "catapult_release.wav|-r 22050 -c 1|-b 16|synth 0.3 brownnoise gain -3 lowpass 350 fade 0 0.3 0.25")
foreach(catapult_number 1 2 3 4)
  math(EXPR catapult_high "150 + ${catapult_number} * 11")
  math(EXPR catapult_low "${catapult_high} * 2 / 3")
  list(APPEND unit_kind_catapult_sounds
    "catapult_att${catapult_number}.wav|-r 22050 -c 1|-b 16|synth 0.25 sine ${catapult_high}-${catapult_low} fade 0.005 0.25 0.06 gain -8")
endforeach()
foreach(entry ${unit_kind_catapult_sounds})
  string(REGEX REPLACE "\\|.*" "" entry_name "${entry}")
  set(entry_listed FALSE)
  foreach(listed ${keld_sounds})
    if(listed MATCHES "^${entry_name}\\|")
      set(entry_listed TRUE)
    endif()
  endforeach()
  if(NOT entry_listed)
    list(APPEND keld_sounds "${entry}")
  endif()
endforeach()
