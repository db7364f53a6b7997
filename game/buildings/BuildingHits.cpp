// What a hit and a death mean for a structure: the local team hears and
// reads about its walls and heart (local stream only), a hero may repair a
// falling wall, a falling wall may blast its attackers, and the heart's
// fall ends the battle.
#include <iterator>

#include "engine/core/math/Random.h"
#include "engine/core/object/ApplicationEvents.h"
#include "engine/core/object/Reference.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/data/DataCollection.h"
#include "engine/data/Profile.h"
#include "engine/sound/SoundManager.h"
#include "framework/battle/Game3DEnvironment.h"
#include "framework/teams/GameTeam.h"
#include "framework/weapons/GameWeapon.h"
#include "game/buildings/Building.h"
#include "game/effects/spawn/SpawnEffects.h"
#include "game/services/IBattleHud.h"
#include "game/services/IGameState.h"

namespace keld {

namespace bhits {

constexpr int32_t kHeroSubType = 2;
constexpr int32_t kWallSubType = 3;
constexpr int32_t kNoticeKind = 100;
constexpr int32_t kWarningKind = 101;
constexpr float kNoticeSeconds = 4.0f;
constexpr float kFirstThreshold = 0.25f;
constexpr float kSecondThreshold = 0.10f;
constexpr float kAttackedThrottle = 15.0f;
constexpr float kCrystalThrottle = 10.0f;
constexpr float kBlastSizeFactor = 0.005f;

const char* const kWallDestroyedLines[] = {"General Battle Info - 01a.wav", "General Battle Info - 01b.wav",
                                           "General Battle Info - 03a.wav", "General Battle Info - 03b.wav",
                                           "General Battle Info - 03c.wav"};
const char* const kWallFallingLines[] = {"General Battle Info - 02a.wav", "General Battle Info - 02b.wav",
                                         "General Battle Info - 02c.wav"};
const char* const kCrystalAttackedLines[] = {"General Battle Info - 04a.wav", "General Battle Info - 04b.wav",
                                             "General Battle Info - 04c.wav"};

template <size_t N>
const char* oneOf(const char* const (&lines)[N]) {
    return lines[size_t(localRandomInt(0, int32_t(N) - 1))];
}

void playAttacked() {
    SoundManager::playThrottled("attacked" + std::to_string(localRandomInt(1, 6)) + ".wav", "underAttack",
                                kAttackedThrottle);
}

}  // namespace bhits

void Building::onHitByWeapon(GameWeapon* weapon, Game3DModel* attacker, float px, float py, float pz) {
    using namespace bhits;
    const float before = hp;
    Reference alive(this);
    SVModel::onHitByWeapon(weapon, attacker, px, py, pz);
    if (!alive.get() || team != gameState().localTeam() || !(hp < before)) return;
    notifyHit(before);
}

void Building::notifyHit(float before) {
    using namespace bhits;
    const auto crossed = [&](float share) { return before > share * maxHp && hp <= share * maxHp; };
    const bool crossing = crossed(kFirstThreshold) || crossed(kSecondThreshold);
    if (typeId == kHeart) {
        if (gameState().currentLandSide() != 0) {
            playAttacked();
        } else if (crossing) {
            showNotification("The Fell Crystal is about to be destroyed!", kWarningKind, kNoticeSeconds);
            SoundManager::play("General Battle Info - 05b.wav");
        } else {
            showNotification("The Fell Crystal is under attack!", kNoticeKind, kNoticeSeconds);
            SoundManager::playThrottled(oneOf(kCrystalAttackedLines), "crystalAttacked", kCrystalThrottle);
        }
        return;
    }
    if (typeId == kWall) {
        if (dead != 0) {
            showNotification("A wall has been destroyed!", kWarningKind, kNoticeSeconds);
            SoundManager::play(oneOf(kWallDestroyedLines));
        } else if (crossing) {
            showNotification("A wall is about to be destroyed!", kWarningKind, kNoticeSeconds);
            SoundManager::play(oneOf(kWallFallingLines));
        } else {
            showNotification("Our walls are under attack!", kNoticeKind, kNoticeSeconds);
            playAttacked();
        }
        return;
    }
    showNotification("We are under attack!", kNoticeKind, kNoticeSeconds);
    playAttacked();
}

void Building::die() {
    using namespace bhits;
    if (dead != 0) return;
    if (modelSubTypeId == kWallSubType) {
        // Living heroes of the team in the collection's order: the same on
        // every device.
        if (DataCollection* allies = getAllies()) {
            for (Object* member : *allies->filterByInt("modelSubType", kHeroSubType)) {
                auto* hero = dynamic_cast<SVModel*>(member);
                if (hero && hero->dead == 0 && hero->applySkillToWeapon(kRepairSkill, this, nullptr)) return;
            }
        }
    }
    Reference alive(this);
    SVModel::die();
    if (!alive.get() || dead == 0) return;
    IGameState& state = gameState();
    GameTeam* side = state.getTeam(team);
    if (side) side->removeModel(this, true);
    const bool local = team == state.localTeam();
    if (local) SoundManager::play("warhorn.wav");
    if (typeId == kWall) {
        blastWithTech();
        if (local && state.currentLandSide() == 0 && state.castleMission() >= kWallTutorialMission && level == 1 &&
            completeTutorialStep(kWallTutorialStep)) {
            battleHud().showTutorialHint(kWallTutorialStep, nullptr);
        }
    }
    if (typeId == kHeart) {
        if (local) {
            applicationEvents().dispatchEvent(Game3DEnvironment::kBattleLost);
        } else if (team != NO_TEAM && team == battleOpposingTeam()) {
            applicationEvents().dispatchEvent(Game3DEnvironment::kBattleWon);
        }
    }
}

// The team's researched blast: its weapon strikes the wall's enemies within
// its area.
void Building::blastWithTech() {
    using namespace bhits;
    GameTeam* side = gameState().getTeam(team);
    ITeamRecord* tech = side ? side->getTech(kWallBlastTech) : nullptr;
    if (!tech || !tech->isUnlocked()) return;
    auto* weapon = dynamic_cast<GameWeapon*>(tech->getObjectProperty("weapon"));
    if (!weapon) return;
    weapon->hitArea(getEnemies(), x, y, z);
    spawnExplosionEffect(true, -1, x, y, z, weapon->aoe * kBlastSizeFactor, 0.0f);
}

}  // namespace keld
