#pragma once
// The hero combatant built from a hero record, and the check that every
// hero wears a weapon and armour before a battle. Game thread only.

namespace keld {

class Hero;
class HeroData;

// A new combatant of the record's hero type set up from the record; null
// without one. With equip it is dressed in copies of the items the hero
// wears (the inventory keeps its own), and with preview too the record's
// battleTime is set to 0.01 first (it counts as summoned).
Hero* createHeroModel(HeroData* hero, bool equip, bool preview);

// False, with the first hero lacking a right-hand item or armour
// preselected, the hero selection window opened and an alert shown, when a
// hero goes unequipped; true otherwise (also without heroes).
bool checkRazureEquipped();

}  // namespace keld
