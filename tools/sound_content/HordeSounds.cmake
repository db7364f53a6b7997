# The enemy horde's weapons: the casters' curse (a low wavering hum), the
# spiders' hiss, and the catapult's arm winding back (a ratchet of clicks)
# and letting go (a heavy thump).
list(APPEND keld_sounds
  "curse_spell1.wav|-r 22050 -c 1|-b 16|synth 0.35 sine 220-140 tremolo 12 60 fade 0.01 0.35 0.15 gain -9"
  "spider1.wav|-r 22050 -c 1|-b 16|synth 0.25 whitenoise gain -12 highpass 3000 fade 0.02 0.25 0.15"
  "catapult_retract.wav|-r 22050 -c 1|-b 16|synth 0.4 square 30 gain -14 lowpass 2500 fade 0 0.4 0.1"
  "catapult_release.wav|-r 22050 -c 1|-b 16|synth 0.35 brownnoise gain -3 lowpass 250 fade 0 0.35 0.3")
