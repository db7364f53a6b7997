// What an NPC does when the player uses it: its voice, a locked keeper's
// refusal or the facility's window, the travelling Scribe's replay, the
// chest and its reward, a spoken line, and the tutorial cue it dismisses.
#include <algorithm>
#include <cstddef>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/ApplicationEvents.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/core/string/Strings.h"
#include "engine/data/Profile.h"
#include "engine/display/Layer.h"
#include "engine/display/text/TextField.h"
#include "engine/scene/Light.h"
#include "engine/sound/SoundManager.h"
#include "engine/ui/windows/Window.h"
#include "framework/levels/GameLevel.h"
#include "framework/tutorial/GameTutorialCue.h"
#include "game/effects/spawn/SpawnEffects.h"
#include "game/equipment/Equipment.h"
#include "game/npcs/GameNPC.h"
#include "game/npcs/NpcKinds.h"
#include "game/services/IBattleHud.h"
#include "game/services/IBattleServices.h"
#include "game/services/ICampaign.h"
#include "game/services/IGameState.h"

namespace keld {

namespace {
namespace npcuse {

constexpr int32_t kSpeechKind = 104;
constexpr float kRefusalSeconds = 4.0f;
constexpr float kSpeechSeconds = 2.0f;
constexpr float kSpeechSecondsPerCharacter = 0.03f;
constexpr const char* kReplayQuestion = "Would you like to relive the battle of ";
constexpr const char* kChestTable = "treasureChest";
constexpr const char* kOpenIdle = "open_idle";
constexpr const char* kOpenSound = "treasure_chest_open.wav";
constexpr const char* kRewardSound = "crystal_count.wav";
constexpr float kLabelFadeSeconds = 0.5f;
constexpr int kLabelFadeEasing = 2;
constexpr float kLightFadeSeconds = 0.9f;
constexpr int kLightFadeEasing = 3;
constexpr float kRewardStep = 1.0f;
constexpr float kWindowPoll = 0.25f;
constexpr int32_t kBeamTint = 0xAAAA11;
constexpr float kBeamSize = 0.5f;
constexpr int32_t kArmour = 2;

// Characters, not bytes: a line's continuation bytes add no time.
size_t characterCount(const std::string& text) {
    size_t n = 0;
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    }
    return n;
}

// The alert's title, when the top layer's alert has one.
void titleAlert(Object* alert, const std::string& title, int32_t colour) {
    auto* window = dynamic_cast<Window*>(alert);
    TextField* field = window ? window->getTitleField() : nullptr;
    if (!field) return;
    field->setText(title);
    if (colour >= 0) field->setColorHex(colour);
}

}  // namespace npcuse
}  // namespace

void GameNPC::onActivated() {
    if (!exclusive) onInteract();
}

void GameNPC::onInteract() {
    using namespace npcuse;
    if (!voiceLines.empty()) {
        const int32_t pick = localRandomInt(0, int32_t(voiceLines.size()) - 1);
        SoundManager::playThrottled(voiceLines[size_t(pick)], getIdString(), kVoiceInterval);
    }
    if (speechGroup == npcs::kKeeperGroup && tutorialCue != -1 && !isTutorialStepComplete(tutorialCue, -1)) {
        const std::string refusal = npcs::keeperRefusal(kind);
        if (!refusal.empty()) showNotification(refusal, kSpeechKind, kRefusalSeconds);
        return;
    }
    const Reference alive(this);
    switch (kind) {
        case npcs::kBlacksmith: battleHud().openForgeWindow(0); break;
        case npcs::kCastleEngineer: battleHud().openBuildingsWindow(0); break;
        case npcs::kScribe: battleHud().openScribeWindow(0); break;
        case npcs::kMasterSergeant: battleHud().openUnitsWindow(0); break;
        case npcs::kGuildMaster: battleHud().openMultiplayerModeWindow(0); break;
        case npcs::kArenaMaster: battleHud().openArenaWindow(0); break;
        case npcs::kTravellingScribe:
            showConfirm(kReplayQuestion + campaign().landName(gameState().currentLandId()) + "?",
                        SpecificFunctor(this, &GameNPC::confirmReplay), -1);
            break;
        case npcs::kTreasureChest:
            if (idleAnimationName != kOpenIdle) openChest();
            break;
        default:
            if (speechText.empty()) speechText = campaign().pickSpokenLine(speechGroup);
            break;
    }
    if (!alive.get()) return;
    showSpeech();
    if (tutorialCue != -1) GameTutorialCue::dismissCue(tutorialCue, false, 0.0f);
}

void GameNPC::showSpeech() {
    using namespace npcuse;
    if (speechText.empty()) return;
    const float seconds = kSpeechSeconds + kSpeechSecondsPerCharacter * float(characterCount(speechText));
    showNotification("\"" + speechText + "\"", kSpeechKind, seconds);
}

void GameNPC::confirmReplay() {
    // No level of the land: there is no battle to start again.
    const int32_t level = campaign().landLevelType(gameState().currentLandId());
    if (level < 0) return;
    gameState().setReplaying(true);
    GameLevel::setCurrentLevel(level);
    applicationEvents().dispatchEvent(ApplicationEventIds::LEVEL_CHOSEN);
}

// --- The treasure chest ----------------------------------------------------------------------

void GameNPC::openChest() {
    using namespace npcuse;
    // The profile changes only outside a network battle: the chest stays shut.
    if (gameState().isNetworkBattle()) return;
    idleAnimationName = kOpenIdle;
    playOneShot("open", false, 0.0f);
    if (label.get()) {
        globalAnimator().addAnimation(new Animation(this, &labelFade_), kLabelFadeEasing, 0, kLabelFadeSeconds, 0.0f,
                                      0.0f);
    }
    if (localRandomChance(0.5f)) {
        chestCrystals = localRandomInt(1, 2);
        gameState().addCrystals(chestCrystals, false);
    } else {
        removeRandomTable(kChestTable);
        const int32_t land = gameState().currentLandId();
        npcs::fillTreasureWeights(kChestTable, gameState().newGamePlusCount(), campaign().landBaseLevel(land));
        const int32_t rarity = pickWeightedRandom(kChestTable);
        const int32_t location = localRandomInt(0, 3);
        auto* item = new Equipment();
        if (location == kArmour) item->raceType = gameState().playerHeroRace();
        item->generate(rarity, location);
        if (gameState().addEquipmentToInventory(item)) {
            chestItem.reset(item);
        } else {
            // Nowhere to keep it: nothing is found.
            item->destroy(false);
        }
    }
    chestOpened = 1;
    const int32_t land = gameState().currentLandId();
    campaign().setLandTreasures(land, std::max(0, campaign().landTreasures(land) - 1));
    SoundManager::play(kOpenSound);
    if (Light* light = chestLight.get(); light && battleServices().battleLayer()) {
        globalAnimator().addAnimation(new Animation(light, &light->brightness), kLightFadeEasing, 0,
                                      kLightFadeSeconds, 0.0f, 0.0f);
    }
    delayCall(SpecificFunctor(this, &GameNPC::showTreasureReward), nullptr, kRewardStep);
}

void GameNPC::showTreasureReward() {
    using namespace npcuse;
    if (kind != npcs::kTreasureChest) return;
    const SpecificFunctor again(this, &GameNPC::showTreasureReward);
    if (chestOpened) {
        spawnLightBeamEffect(this, "aura", kBeamTint, kBeamSize, 0.0f);
        removeChestLight();
        chestOpened = 0;
        delayCall(again, nullptr, kRewardStep);
        return;
    }
    // The reward waits until no window covers it.
    if (Window::openWindowCount > 0) {
        if (chestItem.get() || chestCrystals >= 1) delayCall(again, nullptr, kWindowPoll);
        return;
    }
    if (Equipment* item = chestItem.get()) {
        const int32_t rarity = item->level;
        titleAlert(showAlert(item->getName(), -1), gameState().getRarityName(rarity),
                   gameState().getRarityColor(rarity));
        chestItem.reset();
        SoundManager::play(kRewardSound);
        gameState().saveProfile();
    } else if (chestCrystals >= 1) {
        titleAlert(showAlert(pluralize("Crystal", chestCrystals, true) + " found!", -1), "Treasure!", -1);
        chestCrystals = 0;
        SoundManager::play(kRewardSound);
        gameState().saveProfile();
    }
}

}  // namespace keld
