#pragma once
// The game's effects behind the fighters' and the game's seams: each call
// builds the effect class of its name or forwards to the spawn function of
// its name. installGameEffects() puts one instance in both seams, the
// particles' default blend mode 1, the pause's delayed-shake slot, and the
// shake focus kept on what the camera follows (written after each update);
// uninstallGameEffects() undoes all of it. The game's start-up, the gallery
// and the tests call them.

#include <cstdint>
#include <string>

#include "framework/fighters/FighterEffects.h"
#include "game/services/IGameEffects.h"

namespace keld {

class GameEffects : public IFighterEffects, public IGameEffects {
public:
    // --- IFighterEffects ------------------------------------------------------
    Effect* makeAuraEffect(float size) override;
    bool hasAuraLayer(Effect* effect, const std::string& name) override;
    // The run time is the burst's delay.
    void spawnDirtExplosion(float x, float y, float z, float size, float runTime) override;
    // The fade is the aura's interval; strength 0.
    void addAura(Effect* effect, const std::string& name, int32_t kind, int32_t a, int32_t b, int32_t c, float size,
                 float seconds, float fade) override;
    void removeAllAuras(Effect* effect) override;
    Effect* makeBloodEffects() override;
    void emitBlood(Effect* effect, int32_t count, float x, float y, float z, float size, float r, float g, float b,
                   float amount, float rotation) override;
    Effect* makeShootingEffects(float value) override;
    void addBolt(Effect* effect, float r, float g, float b, float fromX, float fromY, float fromZ, float toX,
                 float toY, float toZ, float width, float strength, float extra) override;
    // The third value is the streaks' length.
    Effect* makeEnvironmentEffects(Camera* camera, float a, float b, float c) override;
    Effect* makeLightningEffect(float fromX, float fromY, float fromZ, float toX, float toY, float toZ,
                                float width) override;
    // (colour1, colour2, factor, depth, radius, static, seconds, rate): both
    // colours at the factor; static strikes at the depth, radius and rate,
    // else depth and radius are the bolt's depth and displacement; the
    // seconds are its strike timer.
    void setLightningLook(Effect* effect, uint32_t colour1, uint32_t colour2, float factor, float depth, float radius,
                          float staticMode, float seconds, float rate) override;
    Effect* makeSwirlingEnergyEffect(float size, float period) override;
    void fadeOutAfter(Effect* effect, float seconds) override;
    // Kind 0 is in the air, any other on the ground.
    void spawnImpactExplosion(int32_t kind, int32_t tint, float x, float y, float z, float size, float delay) override;
    void spawnEnergyExplosion(uint32_t colour1, uint32_t colour2, float x, float y, float z, float size,
                              float delay) override;

    // --- IGameEffects -----------------------------------------------------------
    // The seam's size is already the effect's (x 0.005); the hand is "r_hand".
    void spawnHandShockwave(Game3DModel* model, const std::string& bone, float size) override;
    void spawnEnergySphereBurst(Game3DModel* model, int32_t colour) override;
    void spawnLightBeamEffect(Game3DModel* model, const std::string& bone, int32_t colour, float size,
                              float seconds) override;
    void spawnDirtExplosionEffect(float x, float y, float z, float size) override;
    void spawnSilentEnergyExplosion(int32_t colour, float x, float y, float z, float size) override;
    void spawnSlashTrail(GameWeapon* weapon) override;
    void spawnChargeRing(Game3DModel* model, int32_t colour) override;
    void addModelAura(const std::string& tag, Game3DModel* model, int32_t colour, float seconds) override;
    void removeModelAura(const std::string& tag, Game3DModel* model) override;
    // The given size, not the model's.
    void addShieldAura(Game3DModel* model, const std::string& tag, int32_t colour, float size) override;
    void removeShieldAura(Game3DModel* model, const std::string& tag) override;
    void addTauntAura(const std::string& tag, Game3DModel* model, int32_t colour, int32_t colour2) override;
    void removeTauntAura(const std::string& tag, Game3DModel* model) override;
    // A crystal of random scale and life.
    void spawnIceShards(float x, float y, float z) override;
    void addSteadfastRocks(Game3DModel* model, float seconds) override;
    void addWorldOverlay(Game3DModel* model, float seconds) override;
    // The battle's fortification display, open-ended until stopped.
    void startFortifyEffects() override;
    void stopFortifyEffects() override;
};

void installGameEffects();
void uninstallGameEffects();
// The installed instance, or null.
GameEffects* installedGameEffects();

}  // namespace keld
