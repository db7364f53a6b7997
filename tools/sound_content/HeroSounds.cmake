# The heroes' own sounds: a hero entering the battle for the local side (a
# bright rising call) and for another (a darker falling one), and the
# player's hero out of breath (a slow noise swell, looped by the game).
list(APPEND keld_sounds
  "ally_spawn1.wav|-r 22050 -c 1|-b 16|synth 0.4 sine 523-784 fade 0.01 0.4 0.15 gain -9"
  "enemy_spawn1.wav|-r 22050 -c 1|-b 16|synth 0.4 sine 392-262 fade 0.01 0.4 0.15 gain -9"
  "breathing2.wav|-r 22050 -c 1|-b 16|synth 1.2 pinknoise gain -16 lowpass 900 tremolo 1.6 90 fade 0.1 1.2 0.1")
