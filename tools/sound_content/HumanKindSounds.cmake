# The human, giant and dwarf gunner kinds' voices the combatants' shouts lack:
# the elite soldiers' fourth attack call, the archers' and footmen's grunts,
# the gunners' shouts, the ice mage's cast and the priest's heals. A short
# falling call each, stepped by line so no two sound alike.
set(human_kind_voices "Human Elite - Attack - 01d" catapult_att1 catapult_att2 catapult_att3 catapult_att4 peon_att1
  peon_att2
  dwarf_att1 dwarf_att2 dwarf_att3 dwarf_att4 dwarf_att5 ice-magic-spell1 "Priest Human - 02c" "Priest Human - 02g")
set(human_kind_step 0)
foreach(human_kind_voice ${human_kind_voices})
  math(EXPR human_kind_high "310 + ${human_kind_step} * 11")
  math(EXPR human_kind_low "${human_kind_high} * 2 / 3")
  list(APPEND keld_sounds
    "${human_kind_voice}.wav|-r 22050 -c 1|-b 16|synth 0.25 sine ${human_kind_high}-${human_kind_low} fade 0.005 0.25 0.06 gain -8")
  math(EXPR human_kind_step "${human_kind_step} + 1")
endforeach()
