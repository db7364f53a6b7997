#pragma once
// Glowing auras on a combatant: the charge-up glow of a charging attack,
// shield bubbles, taunt auras, status auras in four layers (on the
// combatant's aura and on its ring aura), a one-off charge ring, a named
// charging orb that grows with its progress and bursts when full, and the
// removal of named effects. Free-standing auras are named by the
// combatant's id followed by the caller's name, so one remove call ends
// every effect of that name. Nothing without the application's 3D layer,
// a combatant, or with values that are not finite. A combatant that is not
// an ICombatant has no ring aura and no named effects. Presentation only:
// draws are from the local stream.

#include <cstdint>
#include <string>

namespace keld {

class AuraEffect;
class Game3DModel;
class ShieldAuraEffect;

// Called every frame while charging, strength the progress 0 to 1; a
// negative strength glows at a random size without particles.
void spawnChargeEffect(Game3DModel* combatant, int32_t unused, int32_t colour, float strength);
// Sized from the combatant: 1.25 x max(centre height, radius); otherwise
// the given size, flattened to half height.
ShieldAuraEffect* addShieldAura(Game3DModel* combatant, const std::string& name, int32_t colour,
                                bool sizeFromModel, float size);
// Whether any was found.
bool removeShieldAura(Game3DModel* combatant, const std::string& name);
void addTauntAura(const std::string& name, Game3DModel* combatant, int32_t colour, int32_t secondColour);
void removeTauntAura(const std::string& name, Game3DModel* combatant);
// Names name + "1" to "4"; only the first two above the ground (walls and
// towers, y 100 and up); nothing on a dead combatant.
void addModelAura(const std::string& name, Game3DModel* combatant, int32_t colour, float duration);
void removeModelAura(const std::string& name, Game3DModel* combatant);
// The same on the combatant's ring aura.
void addModelSecondAura(const std::string& name, Game3DModel* combatant, int32_t colour, float duration);
void removeModelSecondAura(const std::string& name, Game3DModel* combatant);
// Three tumbling shells that widen and fade over a second.
void spawnChargeRing(Game3DModel* combatant, int32_t colour);
// The orb named name in the battle world: grows with progress, bursts with
// a sound the first time it reaches 1, fades at 0 or below (null then).
AuraEffect* updateChargingOrb(const std::string& name, int32_t colour, float size, float progress);
// The battle world's child of that name: destroyed at the end of the frame,
// or stopped to fade out.
void removeNamedEffect(const std::string& name, bool destroyNow);

}  // namespace keld
