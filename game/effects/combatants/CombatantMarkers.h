#pragma once
// Timed signs on a combatant while a state lasts: the spinning target
// reticle, the disarm sign, the world overlay that tints the view around it
// (the combatant itself masked out), and the rocks of the steadfast stance
// at its feet. Each is named by a prefix and the combatant's id so that its
// remove function can fade it early; otherwise it fades after its duration.
// Nothing for a missing or dead combatant or without the application's 3D
// layer; nothing when the sign's texture or model is missing (its width 0
// would scale by zero). Presentation only: draws are from the local stream.

namespace keld {

class Game3DModel;

void addTargetMarker(Game3DModel* combatant, float duration);
void removeTargetMarker(Game3DModel* combatant);
void addDisarmMarker(Game3DModel* combatant, float duration);
void removeDisarmMarker(Game3DModel* combatant);
void addWorldOverlay(Game3DModel* combatant, float duration);
// A rock per "dirt" foot point of the body (dirt1, dirt2, ...), at least one.
void addSteadfastRocks(Game3DModel* combatant, float duration);
void removeSteadfastRocks(Game3DModel* combatant);

}  // namespace keld
