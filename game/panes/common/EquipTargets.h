#pragma once
// The hero the equipment panes dress and whether they mark the items that
// hero cannot use. The equip and forge windows set both when they open; the
// panes and their item buttons read them. Game thread only.

namespace keld {

class SVModel;

// The hero set by the equip or forge window (held weakly: none once it has
// died), else null.
SVModel* equipHero();
void setEquipHero(SVModel* hero);
// The hero the panes work on: equipHero, else the local player's hero in the
// world (which then becomes equipHero); null when there is neither.
SVModel* currentEquipHero();

// True while the equip window is open (and in the forge outside selling):
// armour of another race is dimmed and cannot be pressed.
bool markUnusableItems();
void setMarkUnusableItems(bool on);

}  // namespace keld
