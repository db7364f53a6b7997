#pragma once
// The game's visual effects that its weapons show. The effects code installs
// its own; until then the default shows nothing.

#include <cstdint>
#include <string>

namespace keld {

class Game3DModel;
class GameWeapon;

class IGameEffects {
public:
    virtual ~IGameEffects() = default;
    // The slash arc of a wide-angle attack.
    virtual void spawnSlashTrail(GameWeapon* weapon) {}

    // Abilities' effects. Colours are 0xRRGGBB; a tag names an effect held on
    // a model until removed; seconds 0 or less keep it until removed.
    virtual void spawnHandShockwave(Game3DModel* model, const std::string& bone, float size) {}
    virtual void spawnEnergySphereBurst(Game3DModel* model, int32_t colour) {}
    virtual void spawnChargeRing(Game3DModel* model, int32_t colour) {}
    virtual void addModelAura(const std::string& tag, Game3DModel* model, int32_t colour, float seconds) {}
    virtual void removeModelAura(const std::string& tag, Game3DModel* model) {}
    virtual void addShieldAura(Game3DModel* model, const std::string& tag, int32_t colour, float size) {}
    virtual void removeShieldAura(Game3DModel* model, const std::string& tag) {}
    virtual void addTauntAura(const std::string& tag, Game3DModel* model, int32_t colour, int32_t colour2) {}
    virtual void removeTauntAura(const std::string& tag, Game3DModel* model) {}
    virtual void spawnLightBeamEffect(Game3DModel* model, const std::string& bone, int32_t colour, float size,
                                      float seconds) {}
    virtual void spawnIceShards(float x, float y, float z) {}
    virtual void spawnDirtExplosionEffect(float x, float y, float z, float size) {}
    virtual void spawnSilentEnergyExplosion(int32_t colour, float x, float y, float z, float size) {}
    virtual void addSteadfastRocks(Game3DModel* model, float seconds) {}
    virtual void addWorldOverlay(Game3DModel* model, float seconds) {}
    // A flash over the whole screen (0xRRGGBB), from the alpha to nothing.
    virtual void flashScreen(int32_t colour, float alpha, float seconds) {}
    // The battle's fortification effects, when it has them.
    virtual void startFortifyEffects() {}
    virtual void stopFortifyEffects() {}
};

// The installed effects, or the do-nothing default.
IGameEffects& gameEffects();
// The caller keeps ownership; null restores the default.
void setGameEffects(IGameEffects* effects);

}  // namespace keld
