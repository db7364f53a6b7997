#pragma once
// The fighter's seam to the game's visual effects, which live above the
// framework. The default instance makes a plain engine Effect for the ring,
// knows no ring layers, spawns no dirt and hides a label by making it
// invisible. The battle effects (blood, bolts, lightning, swirls,
// explosions) have no system by default: the make calls return null and the
// others draw nothing, until the effects module installs its own.
// setFighterEffects(nullptr) puts the default back.
//
// Colours given as r, g, b are on the 0 to 255 scale; packed ones are
// 0xRRGGBB.

#include <cstdint>
#include <string>

namespace keld {

class Camera;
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
    // Adds or refreshes the named layer of a ring effect: its kind, three
    // values, the ring's size, how long it lasts and its fade (seconds; below
    // 0 the kind's own). Nothing by default.
    virtual void addAura(Effect* effect, const std::string& name, int32_t kind, int32_t a, int32_t b, int32_t c,
                         float size, float seconds, float fade) {}
    // Every layer of the ring effect goes.
    virtual void removeAllAuras(Effect* effect) {}

    // --- The battle's shared effects ---------------------------------------
    // Each make call returns a new effect owned by the caller (who adds it to
    // the world), or null when there is no such system.
    virtual Effect* makeBloodEffects() { return nullptr; }
    // A burst of blood from the blood effect; rotation < 0 = random per
    // particle. Nothing without an effect.
    virtual void emitBlood(Effect* effect, int32_t count, float x, float y, float z, float size, float r, float g,
                           float b, float amount, float rotation) {}
    virtual Effect* makeShootingEffects(float value) { return nullptr; }
    // One lightning bolt of the shot effect between two points.
    virtual void addBolt(Effect* effect, float r, float g, float b, float fromX, float fromY, float fromZ, float toX,
                         float toY, float toZ, float width, float strength, float extra) {}
    // Ambient effects around the camera with its three settings.
    virtual Effect* makeEnvironmentEffects(Camera* camera, float a, float b, float c) { return nullptr; }
    virtual Effect* makeLightningEffect(float fromX, float fromY, float fromZ, float toX, float toY, float toZ,
                                        float width) {
        return nullptr;
    }
    // Colours at a strength, then the effect's five numeric settings.
    virtual void setLightningLook(Effect* effect, uint32_t colour1, uint32_t colour2, float strength, float v1,
                                  float v2, float v3, float v4, float v5) {}
    virtual Effect* makeSwirlingEnergyEffect(float size, float value) { return nullptr; }
    // Fades the effect out after the delay, then deletes it (deferred);
    // nothing for a delay of 0.
    virtual void fadeOutAfter(Effect* effect, float seconds) {}
    // tint -1 = none; delay in seconds.
    virtual void spawnImpactExplosion(int32_t kind, int32_t tint, float x, float y, float z, float size, float delay) {}
    virtual void spawnEnergyExplosion(uint32_t colour1, uint32_t colour2, float x, float y, float z, float size,
                                      float delay) {}
};

// Never null.
IFighterEffects& fighterEffects();
// Not owned; null restores the default.
void setFighterEffects(IFighterEffects* effects);

}  // namespace keld
