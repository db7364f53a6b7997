#pragma once
// The marker on the body of a downed player character. While the character
// lies dead, a living teammate who stays within 80 units of it for 10
// seconds lifts it to its feet with half its hit points. The marker follows
// the body, shows a ring aura and a spinning translucent column over it,
// tells the local player that an ally is down, and reports a running
// revive to the HUD on the application dispatcher: kReviveCountdown every
// update with the float "timeRemaining", kReviveEnded when it stops.
//
// The revive itself is simulation (the scan, the timer and the lift run in
// lockstep); the announcement, the effects and both events are local.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/interaction/Game3DInteractiveModel.h"

namespace keld {

class Cylinder;
class DataCollection;
class Effect;

class Game3DReviveObject : public Game3DInteractiveModel {
public:
    static constexpr int32_t kReviveCountdown = 928;
    static constexpr int32_t kReviveEnded = 929;
    static constexpr const char* kColumnTexture = "plasmaSphereBW.pvr";
    static constexpr int32_t kColumnSegments = 32;

    struct AuraLayer {
        int32_t kind = 0;
        float a = 0.0f;
        float b = 0.0f;
        float c = 0.0f;
    };

    // teammates: the live collection of the living fighters of the
    // character's team; ally: the character is a teammate of the local one.
    Game3DReviveObject(Game3DModel* fighter, DataCollection* teammates, bool ally);
    ~Game3DReviveObject() override;

    // --- Own fields, in order -----------------------------------------------
    bool announced = false;
    // Tracked: the world may delete them.
    Effect* reviveAura = nullptr;
    Cylinder* reviveSphere = nullptr;
    std::vector<AuraLayer> auraLayers;
    bool reviving = false;
    bool showSphere = true;
    bool ally = false;
    float reviveHealthFraction = 0.5f;
    std::string reviveSound;
    // Cleared when the fighter is deleted.
    Game3DModel* revivedFighter = nullptr;

    // --- Overrides ------------------------------------------------------------
    void update() override;
    // The marker cannot die.
    void die() override {}
    // Activates at once whatever the delay: the revive always takes
    // activationDelay.
    bool activate(float delay) override;
    bool deactivate(float delay) override;
    // The revive completes.
    void expire() override;

    // --- Operations, in slot order ---------------------------------------------
    virtual void addAuraLayer(int32_t kind, float a, float b, float c);
    virtual void showReviveEffects();
    virtual void hideReviveEffects();
    virtual void setRevivedFighter(Game3DModel* fighter);
    virtual void onRevivedFighterDeleted();

    // The ring aura's size (the value it was made with).
    float auraSize() const { return auraSize_; }

private:
    void announce();
    // Where the aura and the column go: the battle world, else the marker's parent.
    DisplayObject* effectsLayer() const;

    float auraSize_ = 0.0f;
};

}  // namespace keld
