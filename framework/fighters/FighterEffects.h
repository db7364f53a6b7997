#pragma once
// The fighter's seam to the game's visual effects, which live above the
// framework. The default instance makes a plain engine Effect for the ring,
// knows no ring layers, spawns no dirt and hides a label by making it
// invisible. setFighterEffects(nullptr) puts the default back.

#include <string>

namespace keld {

class DisplayObject;
class Effect;

class IFighterEffects {
public:
    virtual ~IFighterEffects() = default;
    // A new ring effect of that size, owned by the caller.
    virtual Effect* makeAuraEffect(float size);
    // Whether the ring effect has a layer of that name.
    virtual bool hasAuraLayer(Effect* effect, const std::string& name) { return false; }
    // A dirt explosion at a world point; run time 0 = no limit.
    virtual void spawnDirtExplosion(float x, float y, float z, float size, float runTime) {}
    // The world label no longer shows.
    virtual void hideLabel(DisplayObject* label);
};

// Never null.
IFighterEffects& fighterEffects();
// Not owned; null restores the default.
void setFighterEffects(IFighterEffects* effects);

}  // namespace keld
