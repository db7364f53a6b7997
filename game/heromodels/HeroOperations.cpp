// What a hero does once built: taking over its record, becoming the player's
// hero, entering the battle or the hub, its update, its death and its end.
#include <algorithm>
#include <cmath>

#include "engine/app/GameNetwork.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/os/FrameClock.h"
#include "engine/data/DataCollection.h"
#include "engine/scene/model/Model.h"
#include "engine/sound/SoundManager.h"
#include "framework/achievements/GameAchievement.h"
#include "framework/battle/Game3DEnvironment.h"
#include "framework/behaviour/GameBehaviorRegistry.h"
#include "framework/fighters/BattleWorld.h"
#include "framework/movement/Game3DMovement.h"
#include "framework/teams/GameTeam.h"
#include "framework/teams/TeamServices.h"
#include "engine/particles/SingleParticleEffects.h"
#include "game/equipment/Equipment.h"
#include "game/buildings/WallPost.h"
#include "game/combat/UnitAI.h"
#include "game/effects/combatants/CombatantAuras.h"
#include "game/effects/combatants/GroundProps.h"
#include "game/effects/spawn/SpawnEffects.h"
#include "game/heroes/HeroData.h"
#include "game/heromodels/Hero.h"
#include "game/services/IBattleHud.h"
#include "game/services/IBattleState.h"
#include "game/services/IGameState.h"
#include "game/skills/SkillData.h"
#include "game/weapons/SVWeapon.h"

namespace keld {

namespace {

constexpr int32_t kHeroWallHeroTargetType = 3;
constexpr int32_t kHeroGroundHeroTargetType = 2;
constexpr int32_t kHeroCastlePlaceAIType = 9;
constexpr int32_t kHeroHunterAIType = 1;
constexpr int32_t kHeroSkirmishAIType = 21;
constexpr int32_t kHeroLyingDown = 102;
constexpr float kHeroHuntRange = 99999.0f;
constexpr float kHeroRiseDepth = 18.0f;
constexpr float kHeroRiseSeconds = 0.25f;
constexpr float kHeroPopSeconds = 0.25f;
constexpr float kHeroPopDelay = 0.1f;
constexpr float kHeroSpawnPauseBase = 0.35f;
constexpr float kHeroBreathingShare = 0.15f;
constexpr uint32_t kHeroPlayerLossColour = 0xD19494;
constexpr int32_t kHeroStaffFamily = 13;
constexpr uint32_t kHeroStaffGlowType = 17;
const char* const kHeroBreathing = "breathing2.wav";

// The spawn position of the team for an index: the first for 0, the second
// for any other.
Vector3 teamSpawnPosition(const GameTeam& side, int32_t index) {
    return index == 0 ? side.position1 : side.position2;
}

}  // namespace

Hero::~Hero() {
    if (teamCounted && !teamCountReleased) {
        teamCountReleased = 1;
        changeTeamCount(-1);
    }
    if (WorldLabel* label = playerLabel.get()) label->release();
    playerLabel.reset();
}

HeroData* Hero::heroRecord() const { return dynamic_cast<HeroData*>(contentRecord.get()); }

int32_t Hero::teamCountId() const {
    HeroData* record = heroRecord();
    if (!record) return -1;
    const std::vector<HeroData*> list = gameState().heroList();
    const auto it = std::find(list.begin(), list.end(), record);
    return it == list.end() ? -1 : kTeamCountBase + int32_t(it - list.begin());
}

// The count sits on the team, or on the owning player's entry for an owner.
void Hero::changeTeamCount(int32_t step) {
    GameTeam* side = gameState().getTeam(team);
    if (!side) return;
    const int32_t id = teamCountId();
    if (playerOwner < 1) {
        side->unitCounts[id] += step;
    } else if (GameTeam::Player* owner = side->getPlayer(playerOwner)) {
        owner->unitCounts[id] += step;
    }
}

// --- The record ---------------------------------------------------------------------

void Hero::setUpFromData(SVData* record) {
    SVModel::setUpFromData(record);
    auto* hero = dynamic_cast<HeroData*>(record);
    if (!hero) return;
    unitId = hero->heroId;
    setExperience(hero->experience);
    // A streak runs within one battle.
    for (const auto& [id, achievement] : hero->achievements) {
        if (achievement) achievement->resetStreak();
    }
    // The skills are the record's.
    ownsSkills = 0;
    for (SkillData* skill : hero->skills) {
        if (skill && skill->unlocked != 0) addSkill(skill);
    }
    syncStatProperties();
}

void Hero::resetExperience() {
    if (contentRecord.get()) setExperience(0.0f);
}

void Hero::makePlayerHero() {
    aiHero = 0;
    teamCountReleased = 1;
    if (movement) {
        movement->setNavMesh(nullptr);
        movement->boundary = teamGame().worldBoundary();
    }
}

// --- Entering the scene ---------------------------------------------------------------

void Hero::syncWeaponSheath() {
    if (gameState().isInBattle() || !parent || (flags & kFlagIn3DLayer) == 0) return;
    const bool can = canSheathe();
    if (can != (weaponSheathed != 0)) sheatheWeapon(updateCount == 0);
}

bool Hero::takeWallPost() { return postOnNextWall(*this, wallPost, wallHeightOffset); }

void Hero::placeAIHero() {
    IGameState& state = gameState();
    showHealthBar = 1;
    healthBarSize = 6.0f;
    healthBarRange = 400.0f;
    displayName.clear();
    healthBarNamed = 0;
    unlimitedStamina = 1;
    pushableByAllies = 1;
    pushesCrowd = 1;
    setOccupySpace(2);
    weaponChoiceMode = 6;
    if (const int32_t owner = state.spawningPlayer(); owner != 0) setPlayerOwner(owner);
    faceOnSpawn();
    if (HeroData* record = heroRecord(); record && record->getIntProperty("wallPopulationCost") >= 1) {
        targetTypeId = kHeroWallHeroTargetType;
    }
    if (targetTypeId == kHeroWallHeroTargetType) {
        // No free spot: it fights on the ground where it was put.
        if (!takeWallPost()) targetTypeId = kHeroGroundHeroTargetType;
    } else if (battleState().hasTeamCastle(team)) {
        const UnitAI* place = getAI(kHeroCastlePlaceAIType);
        const int32_t index = place ? int32_t(place->params[0]) : 0;
        if (GameTeam* side = state.getTeam(team)) {
            const Vector3 p = teamSpawnPosition(*side, index);
            setPosition(p.x, p.y, p.z);
        }
    }
    placeNearPlayersHero();
}

// The skeleton climbs out of the ground and gets up; every other race pops
// in. Either way one synchronised draw for the pause.
void Hero::appear() {
    if (raceTypeId == kSkeleton) {
        setActionState(kHeroLyingDown);
        getUp();
        const float rest = y;
        y = rest - kHeroRiseDepth;
        animateProperty(this, &y, rest, kHeroRiseSeconds, 0, 0.0f, AnimatedProperty::Position);
        spawnGroundDust(x, rest, z, radius, 0.0f, 0.0f, 0.0f, -1.0f, -1.0f, -1.0f);
        stun(stunTime + randomFloat(0.1f, 0.6f), false);
        return;
    }
    stun(kHeroSpawnPauseBase + randomFloat(0.1f, 0.6f), false);
    animateScaleFrom(kHeroPopSeconds, 2, kHeroPopDelay, this, 0, 0.0f);
    animateScaleFrom(kHeroPopSeconds, 2, kHeroPopDelay, this, 1, scaleY + 0.5f);
    animateScaleFrom(kHeroPopSeconds, 2, kHeroPopDelay, this, 2, 0.0f);
    spawnSummonEffect(this, 0.1f, 1.0f);
}

void Hero::onSpawn() {
    IGameState& state = gameState();
    const bool battle = state.isInBattle();
    const bool placed = battle && aiHero;
    if (placed) placeAIHero();
    // The hero makes its own entrance below, and only an AI hero in a battle.
    spawnEntrance = 0;
    SVModel::onSpawn();
    syncWeaponSheath();
    if (!placed || isReleased()) return;
    teamCounted = 1;
    changeTeamCount(1);
    moveTo({}, kHeroHuntRange, kHeroHuntRange, 0.0f);
    if (targetTypeId != kHeroWallHeroTargetType) addAI(kHeroHunterAIType, 500.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    addAI(kHeroSkirmishAIType, 0.05f, 8.0f, 0.0f, 0.0f, 0.0f);
    appear();
    const int32_t local = state.localTeam();
    if (team == local) {
        SoundManager::playAt("ally_spawn1.wav", x, y, z);
    } else {
        SoundManager::playAt("enemy_spawn1.wav", x, y, z);
        if (teamGame().isEvilTeam(team) == teamGame().isEvilTeam(local)) setColorRecursive(0xAAAAAA);
    }
    tellHeroesOfArrival();
    if (GameBehaviorRegistry::isGlobalPaused()) pause();
}

// --- The update -------------------------------------------------------------------------

// Cut at a character: continuation bytes never start the cut-off part.
std::string Hero::labelName(const std::string& name) {
    size_t characters = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        const auto byte = static_cast<unsigned char>(name[i]);
        if ((byte & 0xC0) == 0x80) continue;
        if (characters == kLabelNameCharacters) return name.substr(0, i);
        ++characters;
    }
    return name;
}

void Hero::updatePlayerLabel() {
    if (!gameState().isNetworkBattle() || playerLabel.get()) return;
    IGameNetwork* network = IGameNetwork::instance();
    if (!network || playerOwner == network->localPlayerNumber()) return;
    const GameNetworkPlayer* player = network->findPlayerByNumber(playerOwner, false);
    // Without the player's information the next frame asks again.
    if (!player) return;
    // A peer's name is shown as it is, never read as markup.
    WorldLabel* label = battleHud().makeScreenLabel(this, ScreenLabelKind::Player, labelName(player->displayName),
                                                    2.0f * centerOffset[1]);
    if (label) playerLabel.reset(label);
}

void Hero::updateBreathing() {
    damageNumberColor = kHeroPlayerLossColour;
    if (staminaPoints <= kHeroBreathingShare * maxStamina) {
        if (!SoundManager::isPlaying(kHeroBreathing, false)) {
            SoundManager::playWithLoop(kHeroBreathing, true);
            SoundManager::fadeIn(kHeroBreathing, 1.0f);
        }
    } else if (SoundManager::isPlaying(kHeroBreathing, false)) {
        SoundManager::fadeOut(kHeroBreathing, 0.5f);
    }
}

void Hero::update() {
    IGameState& state = gameState();
    syncWeaponSheath();
    if (auto* weapon = dynamic_cast<SVWeapon*>(currentWeapon)) {
        const float delay = weapon->getEffectDelay();
        const float remaining = weapon->timeUntilEffect();
        if (weapon->heavyHit && delay > 0.0f && remaining > 0.0f) {
            spawnChargeEffect(this, 0, weapon->chargeTint, 1.0f - remaining / delay);
        }
    }
    updatePlayerLabel();
    SVModel::update();
    if (isReleased()) return;
    const bool battle = state.isInBattle();
    if (parent && (flags & kFlagIn3DLayer) != 0) {
        if (!battle) lifeTime = 0.0f;
        HeroData* record = heroRecord();
        if (dead == 0 && record) {
            record->battleTime = lifeTime;
            if (hasOrder()) {
                if (GameWeapon* hand = primaryWeapon.get()) selectWeapon(hand, true);
                auto* blocker = dynamic_cast<SVModel*>(target);
                if (GameWeapon* second = secondaryWeapon.get(); second && blocker && blocker->isBlocking()) {
                    selectWeapon(second, true);
                }
            }
        }
        if (dead != 0 && battle) {
            deadTime += 1.0f / frameRate();
        } else {
            deadTime = 0.0f;
        }
    }
    if (!isAttacking()) {
        glowStaff("rhand");
        glowStaff("lhand");
    }
    Game3DModel* playerHero = currentBattleWorld() ? currentBattleWorld()->controlledCharacter() : nullptr;
    if (playerHero == this) updateBreathing();
}

// A coloured staff in the hand sheds a mote of its colour at its head.
void Hero::glowStaff(const char* slot) {
    auto* item = dynamic_cast<Equipment*>(getEquippedItem(slot));
    if (!item || item->family != kHeroStaffFamily || item->extraColor == -1) return;
    SingleParticleEffects* motes = Game3DEnvironment::sharedNormalParticles;
    const auto held = namedAttachments.find(slot);
    if (!motes || held == namedAttachments.end() || !held->second || held->second->modelName != item->modelName) return;
    auto* staff = dynamic_cast<Model*>(held->second->getChildByName("staffs.rkm2"));
    Vector3 at;
    if (!staff || !staff->getAttachPointPosition("aura", true, at)) return;
    const int32_t c = item->extraColor;
    motes->spawnBurst(kHeroStaffGlowType, 1, (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF, 6.0f, at.x, at.y, at.z, 2.0f,
                      0.0f, 0.0f, 0.0f, 1.0f);
}

void Hero::die() {
    SVModel::die();
    if (dead != 0 && teamCounted && !teamCountReleased) {
        teamCountReleased = 1;
        changeTeamCount(-1);
    }
}

}  // namespace keld
