# The bundle's sounds, made by sox at build time: short tones and noise
# bursts (16-bit mono and stereo, one 8-bit), voices, the weapons' stand-in
# sounds, an 8 s stereo music loop as Ogg Vorbis and a music piece as WAV
# (exactly 100000 frames). -R keeps the output the same from build to build.
find_program(KELD_SOX sox)
if(NOT KELD_SOX)
  message(FATAL_ERROR "The bundle's sounds are made with sox, which is missing: install the Debian package "
    "sox (scripts/install-deps.sh installs scripts/packages.txt).")
endif()
set(KELD_SOUND_DIR "${CMAKE_BINARY_DIR}/generated/sound")
file(MAKE_DIRECTORY "${KELD_SOUND_DIR}")

# name | rate and channels (of the synthesis too: no resampling) | output encoding | effects
set(keld_sounds
  "tone_mono.wav|-r 44100 -c 1|-b 16|synth 0.25 sine 880 fade 0.005 0.25 0.08 gain -6"
  "tone_stereo.wav|-r 44100 -c 2|-b 16|synth 0.25 sine 660 sine 990 fade 0.005 0.25 0.08 gain -6"
  "noise_burst.wav|-r 44100 -c 2|-b 16|synth 0.15 pinknoise fade 0 0.15 0.1 gain -8"
  "blip_8bit.wav|-r 22050 -c 1|-b 8|synth 0.12 square 440 fade 0 0.12 0.08 gain -10"
  # Whole cycles of both tones and the tremolo in 8 s: the loop has no seam.
  "music_loop.ogg|-r 44100 -c 2|-C 3|synth 8 sine 220 sine 330 tremolo 2 40 gain -9"
  "music_theme.wav|-r 44100 -c 2|-b 16|synth 100000s sine 440 sine 550 tremolo 3 30 gain -9")
# The heroes' voice lines: a short rising call each, pitched by race
# (human, dwarf, elf) and stepped by line so no two sound alike.
foreach(voice_set "Human Elite|330|01a 01b 01c 02a 02b 02c 03a 04a 04b 04c 05a 05b 05c 08a 08b 08c"
    "Dwarf|196|02a 02b 02c 02d 03a 03b 03c 04a 04b 04c 05a 05b 05c 06a 06b 06c"
    "Elf|440|01a 01b 01c 04a 04b 04c 04d 06a 06b 06c 06d 07a 07b 07c 07d")
  string(REPLACE "|" ";" voice_parts "${voice_set}")
  list(GET voice_parts 0 voice_race)
  list(GET voice_parts 1 voice_pitch)
  list(GET voice_parts 2 voice_lines)
  string(REPLACE " " ";" voice_lines "${voice_lines}")
  set(voice_step 0)
  foreach(voice_line ${voice_lines})
    math(EXPR voice_low "${voice_pitch} + ${voice_step} * 7")
    math(EXPR voice_high "${voice_low} * 3 / 2")
    list(APPEND keld_sounds
      "${voice_race} - ${voice_line}.wav|-r 22050 -c 1|-b 16|synth 0.3 sine ${voice_low}-${voice_high} fade 0.005 0.3 0.06 gain -8")
    math(EXPR voice_step "${voice_step} + 1")
  endforeach()
endforeach()
# The units' voices: every name the unit table gives a record (checked by
# the unit table's tests against the bundle), a short falling call each,
# pitched by family and stepped by line. Names the heroes' lines above
# already make are not repeated.
foreach(voice_set "Human Elite|300|03b 03c 07a 07b 07c 07d 09a 09b 09c 10a 10b 10c 11b 11d"
    "Regular Human|280|01a 01b 01c 02a 02b 03a 03b 04a 04b 04c 05a 05b 05c"
    "Priest Human|350|01b 01e 03c 03e" "Wizard Human|370|01a 01b 01c 02a 02b 02c"
    "Dwarf|180|01a 01b 01c 07a 07b 07c 08a 08b 08c 09a 09b 09c 10a 10b 10c 13a 13b 13c"
    "Elf|420|02a 02b 02c 03a 03b 03c 05a 05b 05c 08a 08b 08c 09a 09b 09c"
    "peon|260|1 2 3 4 5" "elite|240|3 4 5 6" "dwarf|170|1 2 3 4" "giant|90|1 2 3 4 5 6" "troll|80|1 2 3 4 5 6"
    "bonegiant|70|1 2 3" "catapult|120|1 2" "rhino|100|1 2" "elephant|60|1" "treeman|65|"
    "skeleton|500|1 2 3 4" "goblin|620|1 2 3 4" "mummy|150|1 2 3" "orc|140|1 2 3 4" "ghoul|450|1 2 3"
    "cultists|320|1 2" "wraith|700|1 2")
  string(REPLACE "|" ";" voice_parts "${voice_set}")
  list(GET voice_parts 0 voice_family)
  list(GET voice_parts 1 voice_pitch)
  list(LENGTH voice_parts voice_count)
  set(voice_lines "")
  if(voice_count GREATER 2)
    list(GET voice_parts 2 voice_lines)
    string(REPLACE " " ";" voice_lines "${voice_lines}")
  endif()
  if(voice_family MATCHES "^[A-Z]")
    set(voice_prefix "${voice_family} - ")
  else()
    set(voice_prefix "${voice_family}")
  endif()
  if(NOT voice_lines)
    set(voice_lines "-")
  endif()
  set(voice_step 0)
  foreach(voice_line ${voice_lines})
    if(voice_line STREQUAL "-")
      set(voice_line "")
    endif()
    math(EXPR voice_high "${voice_pitch} + ${voice_step} * 9")
    math(EXPR voice_low "${voice_high} * 2 / 3")
    list(APPEND keld_sounds
      "${voice_prefix}${voice_line}.wav|-r 22050 -c 1|-b 16|synth 0.25 sine ${voice_high}-${voice_low} fade 0.005 0.25 0.06 gain -8")
    math(EXPR voice_step "${voice_step} + 1")
  endforeach()
endforeach()
# The heroes' attack shouts, the general and the guard-breaker lists of each
# race: a short grunt each (a falling buzz, the heavy ones lower and longer),
# stepped by letter. The elves' general list has no blank before its hyphen.
foreach(shout_set "Human Elite - Attack - 01|260|0.2|a b c e f g h i j k"
    "Human Elite - Attack Heavy - 01|200|0.3|a b c d e f g" "Dwarf - Attack - 01|180|0.2|a b c d e f g h"
    "Dwarf - Attack Heavy - 01|140|0.3|a b c d e f g h i" "Elf - Attack- 01|340|0.2|a b c d e f g h i j k"
    "Elf - Attack Heavy - 01|280|0.3|a b c d e f g h")
  string(REPLACE "|" ";" shout_parts "${shout_set}")
  list(GET shout_parts 0 shout_stem)
  list(GET shout_parts 1 shout_pitch)
  list(GET shout_parts 2 shout_length)
  list(GET shout_parts 3 shout_letters)
  string(REPLACE " " ";" shout_letters "${shout_letters}")
  set(shout_step 0)
  foreach(shout_letter ${shout_letters})
    math(EXPR shout_high "${shout_pitch} + ${shout_step} * 11")
    math(EXPR shout_low "${shout_high} * 3 / 4")
    list(APPEND keld_sounds
      "${shout_stem}${shout_letter}.wav|-r 22050 -c 1|-b 16|synth ${shout_length} sawtooth ${shout_high}-${shout_low} gain -14 lowpass 1800 fade 0.005 ${shout_length} 0.08")
    math(EXPR shout_step "${shout_step} + 1")
  endforeach()
endforeach()
# The weapons' stand-in swings, hits and shots: a short shaped noise or tone
# each, stepped by number so that no two sound alike (22050 Hz mono, under
# 0.4 s). The gain comes first so that the filters do not clip.
# stem | count | synth | filter | base | step | fade | gain
foreach(weapon_set "heavy-sword-whoosh|4|0.3 pinknoise|band BASE 400|900|150|fade 0.05 0.3 0.15|-2"
    "h_whoosh|4|0.3 brownnoise|band BASE 300|400|80|fade 0.05 0.3 0.15|-4"
    "sword-slash|6|0.15 whitenoise|highpass BASE|2000|200|fade 0 0.15 0.1|-10"
    "hammer|4|0.2 brownnoise|lowpass BASE|300|40|fade 0 0.2 0.15|-6"
    "parry|3|0.15 square BASE-700|highpass 800|1300|120|fade 0 0.15 0.12|-12"
    "armorhit|5|0.18 pinknoise|bandpass BASE 500|1400|160|fade 0 0.18 0.14|-8"
    "magic_attack|2|0.35 sine BASE-1400|-|600|150|fade 0.01 0.35 0.15|-12")
  string(REPLACE "|" ";" weapon_parts "${weapon_set}")
  list(GET weapon_parts 0 weapon_stem)
  list(GET weapon_parts 1 weapon_count)
  list(GET weapon_parts 2 weapon_synth)
  list(GET weapon_parts 3 weapon_filter)
  list(GET weapon_parts 4 weapon_base)
  list(GET weapon_parts 5 weapon_step)
  list(GET weapon_parts 6 weapon_fade)
  list(GET weapon_parts 7 weapon_gain)
  if(weapon_filter STREQUAL "-")
    set(weapon_filter "")
  endif()
  foreach(weapon_number RANGE 1 ${weapon_count})
    math(EXPR weapon_value "${weapon_base} + ${weapon_number} * ${weapon_step}")
    string(REPLACE "BASE" "${weapon_value}" weapon_synth_n "${weapon_synth}")
    string(REPLACE "BASE" "${weapon_value}" weapon_filter_n "${weapon_filter}")
    list(APPEND keld_sounds
      "${weapon_stem}${weapon_number}.wav|-r 22050 -c 1|-b 16|synth ${weapon_synth_n} gain ${weapon_gain} ${weapon_filter_n} ${weapon_fade}")
  endforeach()
endforeach()
list(APPEND keld_sounds
  # A bow's release: a falling twang.
  "bow-release1.wav|-r 22050 -c 1|-b 16|synth 0.25 sine 196-98 gain -6 fade 0 0.25 0.2"
  "bow-release2.wav|-r 22050 -c 1|-b 16|synth 0.25 sine 233-117 gain -6 fade 0 0.25 0.2"
  "heavy_attack_hit.wav|-r 22050 -c 1|-b 16|synth 0.3 brownnoise gain -4 lowpass 200 fade 0 0.3 0.25"
  # The gunshot; the musket rule reads the "musket" prefix.
  "musket_shot.wav|-r 22050 -c 1|-b 16|synth 0.4 whitenoise gain -6 lowpass 1500 fade 0 0.4 0.35"
  # A shot glancing off a raised shield: a short bright clank.
  "bullet_armor_impact.wav|-r 22050 -c 1|-b 16|synth 0.2 square 1200-700 gain -10 highpass 500 fade 0 0.2 0.15"
  # A blow stopped by a raised shield: a dull wooden knock.
  "blocking_shield.wav|-r 22050 -c 1|-b 16|synth 0.25 brownnoise gain -4 bandpass 500 300 fade 0 0.25 0.2"
  # The explosions: short low noise bursts, each darker than the one before.
  "explosion1.wav|-r 22050 -c 1|-b 16|synth 0.5 brownnoise gain -3 lowpass 900 fade 0 0.5 0.4"
  "explosion2.wav|-r 22050 -c 1|-b 16|synth 0.55 brownnoise gain -3 lowpass 700 fade 0 0.55 0.45"
  "explosion3.wav|-r 22050 -c 1|-b 16|synth 0.6 brownnoise gain -3 lowpass 500 fade 0 0.6 0.5"
  # Brambles cracking up out of the ground: a short bright snap.
  "wood_break1.wav|-r 22050 -c 1|-b 16|synth 0.25 pinknoise gain -6 highpass 600 fade 0 0.25 0.2"
  # A blade going onto the back and coming off it: a rising and a falling scrape.
  "sheath.wav|-r 22050 -c 1|-b 16|synth 0.3 whitenoise gain -10 bandpass 2500 800 fade 0.02 0.3 0.12"
  "sheath_remove.wav|-r 22050 -c 1|-b 16|synth 0.3 whitenoise gain -10 bandpass 3500 900 fade 0.01 0.3 0.2"
  # A heavy body hitting the ground: a short, very low thud.
  "bodyfall.wav|-r 22050 -c 1|-b 16|synth 0.35 brownnoise gain -2 lowpass 160 fade 0 0.35 0.3")
# The abilities' start and hit sounds: a short rising chirp each, stepped by
# name so no two sound alike.
set(ability_sound_step 0)
foreach(ability_sound specialattack powerup12 healing_spell magic-fireball-shot ice-magic-spell3 ailment_alt
    engineer_shot cinematic-impact2 cinematic-impact3 cinematic-impact4 cinematic-impact5 magic-spell-impact3
    magic-spell-impact4)
  math(EXPR ability_low "400 + ${ability_sound_step} * 37")
  math(EXPR ability_high "${ability_low} * 2")
  list(APPEND keld_sounds
    "${ability_sound}.wav|-r 22050 -c 1|-b 16|synth 0.2 sine ${ability_low}-${ability_high} fade 0.005 0.2 0.05 gain -8")
  math(EXPR ability_sound_step "${ability_sound_step} + 1")
endforeach()
# Footsteps: a big creature's heavy thump, and armour clinking on a step in
# four variants (pitched apart so they do not repeat).
list(APPEND keld_sounds
  "big_footsteps.wav|-r 22050 -c 1|-b 16|synth 0.3 brownnoise gain -3 lowpass 120 fade 0 0.3 0.25")
foreach(step_variant 2 3 4 5)
  math(EXPR step_pitch "1800 + ${step_variant} * 230")
  list(APPEND keld_sounds
    "hero_armor_foostep${step_variant}.wav|-r 22050 -c 1|-b 16|synth 0.12 pinknoise gain -12 bandpass ${step_pitch} 600 fade 0 0.12 0.1")
endforeach()
# The shield going up and coming down (the controlled hero's), and the
# dodge dash's whoosh.
list(APPEND keld_sounds
  "raise_shield.wav|-r 22050 -c 1|-b 16|synth 0.2 brownnoise gain -6 bandpass 700 400 fade 0.01 0.2 0.12"
  "lower_shield.wav|-r 22050 -c 1|-b 16|synth 0.2 brownnoise gain -8 bandpass 450 300 fade 0 0.2 0.15"
  "dash1.wav|-r 22050 -c 1|-b 16|synth 0.3 pinknoise gain -8 highpass 300 lowpass 1800 fade 0.03 0.3 0.2")
# Projectiles: a bullet whizzing past (three pitches), an arrow flying by
# and a ballista bolt striking through.
foreach(whiz_number 1 2 3)
  math(EXPR whiz_high "2400 + ${whiz_number} * 300")
  math(EXPR whiz_low "${whiz_high} / 3")
  list(APPEND keld_sounds
    "bulletwhiz${whiz_number}.wav|-r 22050 -c 1|-b 16|synth 0.18 sine ${whiz_high}-${whiz_low} gain -12 fade 0.02 0.18 0.1")
endforeach()
list(APPEND keld_sounds
  "arrow-flyby1.wav|-r 22050 -c 1|-b 16|synth 0.3 pinknoise gain -12 bandpass 1600 900 fade 0.1 0.3 0.15"
  "ballista_hit.wav|-r 22050 -c 1|-b 16|synth 0.25 brownnoise gain -4 lowpass 400 fade 0 0.25 0.2")
# A chat line: a short bright rising chime.
list(APPEND keld_sounds
  "achievement_complete.wav|-r 22050 -c 1|-b 16|synth 0.3 sine 784-1175 fade 0.005 0.3 0.12 gain -10")
# The skills' own: Adrenaline's slow motion (a long falling sweep), the
# gold and mana gains (a quick glassy tick), the lightning rune's thunder
# (a low noise roll) and Mana Save's return (a rising swell).
list(APPEND keld_sounds
  "research_complete_alt.wav|-r 22050 -c 1|-b 16|synth 0.6 sine 880-220 fade 0.01 0.6 0.3 gain -10"
  "crystal_count.wav|-r 22050 -c 1|-b 16|synth 0.12 sine 1568-2093 fade 0 0.12 0.08 gain -12"
  "thunder4.wav|-r 22050 -c 1|-b 16|synth 0.8 brownnoise gain -3 lowpass 250 fade 0.02 0.8 0.6"
  "powerup16.wav|-r 22050 -c 1|-b 16|synth 0.5 sine 330-990 tremolo 12 30 fade 0.02 0.5 0.15 gain -9")
# The castle NPCs: the keepers' greetings (a short call each, pitched by
# speaker), the villagers' chime, the worker's hammer on metal and the
# chest's creak as it opens.
list(APPEND keld_sounds
  "Blacksmith Human - 01c.wav|-r 22050 -c 1|-b 16|synth 0.35 sine 260-340 fade 0.005 0.35 0.08 gain -8"
  "Castle Builder Dwarf - 01a.wav|-r 22050 -c 1|-b 16|synth 0.35 sine 180-240 fade 0.005 0.35 0.08 gain -8"
  "NPC Human - 03c.wav|-r 22050 -c 1|-b 16|synth 0.35 sine 300-380 fade 0.005 0.35 0.08 gain -8"
  "Master Sergeant Human - 02b.wav|-r 22050 -c 1|-b 16|synth 0.35 sine 220-300 fade 0.005 0.35 0.08 gain -8"
  "Master Sergeant Human - 01a.wav|-r 22050 -c 1|-b 16|synth 0.35 sine 240-320 fade 0.005 0.35 0.08 gain -8"
  "main_notification.wav|-r 22050 -c 1|-b 16|synth 0.2 sine 988-1319 fade 0.005 0.2 0.1 gain -12"
  "hit-metal.wav|-r 22050 -c 1|-b 16|synth 0.15 square 1760-1200 gain -12 highpass 800 fade 0 0.15 0.12"
  "treasure_chest_open.wav|-r 22050 -c 1|-b 16|synth 0.45 brownnoise gain -6 bandpass 400 200 fade 0.02 0.45 0.3")
# The castle's structures: the towers' shots, the gates, wood hit by blows,
# the collapse, the warhorn of a lost building and the battle's announcer
# (a spoken-like call each, stepped by line), and the "attacked" alarms.
list(APPEND keld_sounds
  "cannon.wav|-r 22050 -c 1|-b 16|synth 0.5 brownnoise gain -2 lowpass 600 fade 0 0.5 0.4"
  "ballista.wav|-r 22050 -c 1|-b 16|synth 0.3 sine 150-70 gain -6 fade 0 0.3 0.25"
  "crystal_turret.wav|-r 22050 -c 1|-b 16|synth 0.35 sine 1320-1980 tremolo 20 40 fade 0.005 0.35 0.2 gain -10"
  "gate_open.wav|-r 22050 -c 1|-b 16|synth 0.9 brownnoise gain -6 lowpass 300 tremolo 9 60 fade 0.05 0.9 0.3"
  "gate_close.wav|-r 22050 -c 1|-b 16|synth 0.7 brownnoise gain -4 lowpass 250 tremolo 7 60 fade 0.02 0.7 0.2"
  "building_collapse.wav|-r 22050 -c 1|-b 16|synth 1.2 brownnoise gain -2 lowpass 400 fade 0.05 1.2 0.8"
  "warhorn.wav|-r 22050 -c 1|-b 16|synth 1.0 sawtooth 146 gain -12 lowpass 900 fade 0.1 1.0 0.3")
foreach(wood_number 1 2 3)
  math(EXPR wood_band "700 + ${wood_number} * 150")
  list(APPEND keld_sounds
    "hit_wood${wood_number}.wav|-r 22050 -c 1|-b 16|synth 0.15 pinknoise gain -6 bandpass ${wood_band} 300 fade 0 0.15 0.12")
endforeach()
foreach(alarm_number 1 2 3 4 5 6)
  math(EXPR alarm_pitch "520 + ${alarm_number} * 30")
  list(APPEND keld_sounds
    "attacked${alarm_number}.wav|-r 22050 -c 1|-b 16|synth 0.4 square ${alarm_pitch} tremolo 8 80 fade 0.01 0.4 0.1 gain -14")
endforeach()
set(announcer_step 0)
foreach(announcer_line 01a 01b 02a 02b 02c 03a 03b 03c 04a 04b 04c 05b)
  math(EXPR announcer_low "180 + ${announcer_step} * 9")
  math(EXPR announcer_high "${announcer_low} * 5 / 4")
  list(APPEND keld_sounds
    "General Battle Info - ${announcer_line}.wav|-r 22050 -c 1|-b 16|synth 0.6 sine ${announcer_low}-${announcer_high} tremolo 5 30 fade 0.01 0.6 0.1 gain -8")
  math(EXPR announcer_step "${announcer_step} + 1")
endforeach()
# A knight's horse at the gallop: a looping patter of low hoof knocks.
list(APPEND keld_sounds
  "horse_gallop.wav|-r 22050 -c 1|-b 16|synth 0.6 brownnoise gain -6 lowpass 300 tremolo 6.5 90")
# The game windows: a soft whoosh as one opens or closes, and the square
# icon buttons' light select click.
list(APPEND keld_sounds
  "menu_button_open.wav|-r 22050 -c 1|-b 16|synth 0.22 pinknoise gain -14 bandpass 1200 800 fade 0.03 0.22 0.15"
  "icon_select_alt.wav|-r 22050 -c 1|-b 16|synth 0.06 sine 1760-1320 fade 0 0.06 0.04 gain -12")
# The campaign's notices of a coming castle attack: two light chimes for an
# ordinary wave, a lower double call for the siege that follows it.
list(APPEND keld_sounds
  "Notifications - 01b.wav|-r 22050 -c 1|-b 16|synth 0.4 sine 784-1047 fade 0.005 0.4 0.2 gain -10"
  "Notifications - 01c.wav|-r 22050 -c 1|-b 16|synth 0.4 sine 880-1175 fade 0.005 0.4 0.2 gain -10"
  "Notifications - 02a.wav|-r 22050 -c 1|-b 16|synth 0.7 square 392 tremolo 4 70 fade 0.01 0.7 0.2 gain -14")
# A skill learned: a short rising shimmer of two tones.
list(APPEND keld_sounds
  "upgrade_skills.wav|-r 22050 -c 1|-b 16|synth 0.35 sine 660-1320 sine 990-1980 fade 0.005 0.35 0.2 gain -12")
# The use-ability pane: a soft short whoosh when a held ability button
# opens its details.
list(APPEND keld_sounds
  "window_open_subtle1.wav|-r 22050 -c 1|-b 16|synth 0.18 pinknoise gain -6 bandpass 1800 900 fade 0.04 0.18 0.12")
# An item going onto a hero in the equipment pane: a short low thump with a
# bright edge.
list(APPEND keld_sounds
  "cinematic-impact1.wav|-r 22050 -c 1|-b 16|synth 0.25 brownnoise gain -4 lowpass 600 fade 0 0.25 0.2")
# The world map's refusal to leave the castle undefended: three short
# falling warning tones, one drawn at random each time.
list(APPEND keld_sounds
  "Notifications - 07a.wav|-r 22050 -c 1|-b 16|synth 0.3 triangle 660-494 fade 0.005 0.3 0.12 gain -10"
  "Notifications - 07b.wav|-r 22050 -c 1|-b 16|synth 0.3 triangle 622-466 fade 0.005 0.3 0.12 gain -10"
  "Notifications - 07c.wav|-r 22050 -c 1|-b 16|synth 0.3 triangle 587-440 fade 0.005 0.3 0.12 gain -10")
# The forge joining two items: a hammer ringing on metal, struck twice.
list(APPEND keld_sounds
  "hammering_metal.wav|-r 22050 -c 1|-b 16|synth 0.5 square 880 gain -14 tremolo 4 90 highpass 500 fade 0 0.5 0.3")
include(${CMAKE_CURRENT_LIST_DIR}/HeroSounds.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/HumanKindSounds.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/HordeSounds.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/UnitKindSounds.cmake)
set(KELD_SOUND_FILES "")
foreach(entry ${keld_sounds})
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 format)
  list(GET parts 2 encoding)
  list(GET parts 3 effects)
  separate_arguments(format UNIX_COMMAND "${format}")
  separate_arguments(encoding UNIX_COMMAND "${encoding}")
  separate_arguments(effects UNIX_COMMAND "${effects}")
  set(output "${KELD_SOUND_DIR}/${name}")
  add_custom_command(OUTPUT "${output}"
    COMMAND ${KELD_SOX} -R ${format} -n ${format} ${encoding} "${output}" ${effects}
    COMMENT "Sound: ${name}" VERBATIM)
  list(APPEND KELD_SOUND_FILES "${output}")
endforeach()
add_custom_target(keld_sound_files DEPENDS ${KELD_SOUND_FILES})
foreach(output ${KELD_SOUND_FILES})
  get_filename_component(name "${output}" NAME)
  keld_bundle_file("${name}" "${output}" DEPENDS keld_sound_files)
endforeach()
