#pragma once
// A non-player character of the castle hub and the map lands: a facility
// keeper, a villager or guard who stands or wanders, the hammering worker,
// the travelling Scribe who offers a land's battle again, or a treasure
// chest (kinds 5000-5020, class "GameNPC"). It is dressed like a fighter
// but never fights: its team is nobody's (-1000) and its trigger list is
// the heroes, so a hero walking up makes it the object the player acts on
// (or, for the worker and the chest, uses it at once).
//
// Not simulation: which NPCs exist and whether they pop in follows this
// device's profile (days held, treasures left), so every draw here is from
// the local stream, and the profile changes a chest makes are refused while
// a network battle runs.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/object/Reference.h"
#include "framework/interaction/Game3DInteractiveModel.h"

namespace keld {

class Equipment;
class Light;
class WorldLabel;

class GameNPC : public Game3DInteractiveModel {
public:
    // Seconds between voice lines of one NPC.
    static constexpr float kVoiceInterval = 2.0f;
    // The player's castle land.
    static constexpr int32_t kCastleLand = 6000;

    // A kind outside 5000-5020 gets no body and no per-kind set-up.
    explicit GameNPC(int32_t kind);
    ~GameNPC() override;

    // Every live NPC in construction order.
    static const std::vector<GameNPC*>& all();
    // The battle environment's calls on the whole list: every NPC pops out
    // when a battle begins on the land, and pops in again after a delay in
    // [0.5, 1.5) of its own (local stream) when the land is peaceful.
    static void disappearAll();
    static void appearAll();

    // --- Own fields ---------------------------------------------------------------
    int32_t kind = 0;
    float homePosition[3] = {0.0f, 0.0f, 0.0f};
    std::vector<std::string> voiceLines;
    int32_t speechGroup = -1;
    int32_t tutorialCue = -1;
    int32_t wanders = 0;
    uint8_t facesHero = 1;
    float bodyScale = 1.0f;
    // What the NPC says; empty until it first speaks after popping in or out.
    std::string speechText;
    float wanderTimer = 0.0f;
    uint8_t chestOpened = 0;
    int32_t chestCrystals = 0;
    // Owned by the inventory that took it.
    TypedReference<Equipment> chestItem;
    // Owned by the battle environment's layer.
    TypedReference<Light> chestLight;
    // Held weakly: the HUD owns it.
    TypedReference<WorldLabel> label;

    // --- Overrides ----------------------------------------------------------------
    void onSpawn() override;
    void update() override;
    // The player's use of the NPC: voice, refusal or facility, speech, cue.
    void onInteract() override;
    // A hero came within reach: used at once unless player-facing.
    void onActivated() override;
    // Nothing: an NPC that exists on one device only must not enter the
    // battle's trace or checksum.
    void logState() override {}

    // --- Operations, in slot order --------------------------------------------------
    virtual void setSpaceFlags();
    // Pops in after the delay.
    virtual void appear(float delay);
    // Pops out after the delay; -1 hides it at once without an effect.
    virtual void disappear(float delay);
    virtual void wander();
    // The travelling Scribe's yes: the land's battle starts again.
    virtual void confirmReplay();
    // The chest's delayed reward steps.
    virtual void showTreasureReward();

    // Whether the fighter is in an attack or a dash.
    static bool isBusy(const Game3DModel* fighter);

private:
    void setUpKind();
    void desynchroniseIdle();
    void popIn(float delay);
    void hideNow();
    void openChest();
    void showSpeech();
    void createChestLight();
    void removeChestLight();
    // The label's fade, animated while the opened chest's label goes.
    float labelFade_ = 1.0f;
    float labelFadeShown_ = 1.0f;
    Model* lastPart_ = nullptr;
};

}  // namespace keld
