// The NPC's life: construction by kind, spawning, the per-frame update,
// popping in and out, wandering and the end. Using one is GameNPCUse.cpp.
#include "game/npcs/GameNPC.h"

#include <algorithm>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/Functor.h"
#include "engine/core/os/FrameClock.h"
#include "engine/data/DataCollection.h"
#include "engine/display/Layer.h"
#include "engine/navigation/NavMesh.h"
#include "engine/scene/Light.h"
#include "engine/ui/windows/Window.h"
#include "framework/behaviour/GameBehaviorRegistry.h"
#include "framework/fighters/BattleWorld.h"
#include "framework/levels/GameLevel.h"
#include "framework/movement/Game3DMovement.h"
#include "game/effects/spawn/SpawnEffects.h"
#include "game/npcs/NpcKinds.h"
#include "game/services/IBattleHud.h"
#include "game/services/IBattleServices.h"
#include "game/services/ICampaign.h"
#include "game/services/IGameState.h"

namespace keld {

namespace {
namespace castlenpc {

constexpr int32_t kHeroSubType = 2;
constexpr float kModelSize = 16.0f;
constexpr float kReach = 60.0f;
constexpr float kTargetCheckInterval = 0.25f;
constexpr float kLabelHeight = 40.0f;
constexpr float kWanderMin = 5.0f;
constexpr float kWanderMax = 10.0f;
constexpr float kWanderRadius = 200.0f;
constexpr int32_t kWanderArea = 10;
constexpr float kNpcPopSeconds = 0.25f;
constexpr float kPopLead = 0.1f;
constexpr int kPopEasing = 2;
constexpr float kHeldBeforePop = 0.25f;
constexpr float kTurnTolerance = 1.0f;
constexpr float kChestLightHeight = 60.0f;
constexpr float kChestLightReach = 200.0f;
constexpr float kChestLightAmbient = 0.1f;
// The hammering worker's strike.
constexpr float kHammerFrame = 2815.0f;
constexpr const char* kHammerSound = "hit-metal.wav";

std::vector<GameNPC*>& npcList() {
    // Never destroyed: NPCs that outlive static destruction still find it.
    static auto* list = new std::vector<GameNPC*>();
    return *list;
}

bool facesKeep(int32_t kind) { return kind == 5007 || kind == 5008 || kind == 5012 || kind == 5013; }

}  // namespace castlenpc
}  // namespace

const std::vector<GameNPC*>& GameNPC::all() { return castlenpc::npcList(); }

void GameNPC::disappearAll() {
    const auto& list = castlenpc::npcList();
    for (size_t i = 0; i < list.size(); ++i) list[i]->disappear(0.0f);
}

void GameNPC::appearAll() {
    const auto& list = castlenpc::npcList();
    for (size_t i = 0; i < list.size(); ++i) list[i]->appear(localRandomFloat(0.5f, 1.5f));
}

bool GameNPC::isBusy(const Game3DModel* fighter) { return fighter && (fighter->isAttacking() || fighter->dashing != 0); }

// --- Construction -----------------------------------------------------------------------

GameNPC::GameNPC(int32_t kindIn) : Game3DInteractiveModel(), kind(kindIn) {
    using namespace castlenpc;
    className_ = "GameNPC";
    typeId = kindIn;
    radius = kModelSize;

    setTeam(NO_TEAM);
    if (movement) movement->setNavMesh(GameLevel::navMesh());
    exclusive = true;

    setUpKind();
    setSpaceFlags();
    if (const npcs::NpcKind* row = npcs::npcKind(kind); row && row->desynchronisedIdle) desynchroniseIdle();

    setScale(bodyScale, bodyScale, bodyScale);
    if (lastPart_) {
        const float inverse = 1.0f / bodyScale;
        lastPart_->setScale(inverse, inverse, inverse);
    }

    if (models) setCollectionTrigger(models->filterByInt("modelSubType", kHeroSubType), true, kReach + kModelSize,
                                     kTargetCheckInterval);
    npcList().push_back(this);

    const npcs::NpcKind* row = npcs::npcKind(kind);
    if (row && row->label[0] != '\0') {
        label = battleHud().makeScreenLabel(this, ScreenLabelKind::Character, row->label, kLabelHeight);
    }
}

void GameNPC::setUpKind() {
    const npcs::NpcKind* row = npcs::npcKind(kind);
    if (!row) return;
    speechGroup = row->speechGroup;
    tutorialCue = row->tutorialCue;
    if (row->voice[0] != '\0') voiceLines.emplace_back(row->voice);
    wanders = row->wanders ? 1 : 0;
    facesHero = row->facesHero ? 1 : 0;
    exclusive = row->playerFacing;
    bodyScale = row->bodyScale;

    const int32_t variant =
        row->variantLow == row->variantHigh ? row->variantLow : localRandomInt(row->variantLow, row->variantHigh);
    loadBody(row->body, variant);
    if (row->broomShown >= 0) setMeshVisible("broom", row->broomShown != 0);

    for (int32_t i = 0; i < row->partCount; ++i) {
        const npcs::NpcPart& p = row->parts[i];
        Model* part = p.bone ? attachToBone(p.file, p.bone, true) : addPart(p.file, true);
        if (!part) continue;
        lastPart_ = part;
        if (p.variant >= 0) part->setMaterialFrame(p.variant);
        if (p.tint >= 0) part->setColorHex(p.tint);
        if (p.mirrored) part->setScale(-part->scaleX, part->scaleY, part->scaleZ);
        if (!p.head) continue;
        Model* head = part->cloneAs(p.head, true);
        if (!head) continue;
        part->attach(p.headBone, head);
        head->setAllMeshesVisible(false);
        head->setMeshVisible("1", true);
        lastPart_ = head;
    }

    idleAnimationName = row->idle;
    const std::string idle = row->idle;
    // "idle" followed by a digit comes with its way in and out.
    if (idle.size() > 4 && idle.compare(0, 4, "idle") == 0 && idle[4] >= '0' && idle[4] <= '9') {
        idleEnterAnimationName = "idle_to_" + idle;
        idleExitAnimationName = idle + "_to_idle";
    }
    updateAnimationState(true);
}

void GameNPC::desynchroniseIdle() {
    updateAnimationState(true);
    const uint32_t range = getAnimationFrameRange(currentAnimationName());
    const int32_t first = int32_t(range & 0xFFFFu), last = int32_t(range >> 16);
    if (range != 0 && last > first) setFrame(float(localRandomInt(first, last)));
    animationSpeed = localRandomFloat(0.9f, 1.1f);
    playbackSpeed = animationSpeed;
}

GameNPC::~GameNPC() {
    auto& list = castlenpc::npcList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    globalDelayObject().cancelDelayedCallsOf(this);
    removeChestLight();
    if (WorldLabel* own = label.get()) own->release();
    label.reset();
}

// --- Spawn and update ---------------------------------------------------------------------

void GameNPC::onSpawn() {
    using namespace castlenpc;
    homePosition[0] = x;
    homePosition[1] = y;
    homePosition[2] = z;
    setRotation(rotationX, localRandomFloat(0.0f, 360.0f), rotationZ);
    float keep[3];
    if (facesKeep(kind) && battleServices().castleBonePosition("keep", keep)) {
        setRotation(rotationX, getLookAtRotation(keep[0], keep[1], keep[2]).y, rotationZ);
    }
    // The fighter's own spawn draws its pop-in from the synchronised
    // stream; an NPC pops in the same way on the local one.
    setTimeScale(GameBehaviorRegistry::globalTimeScale());
    stun(0.35f + localRandomFloat(0.1f, 0.6f), false);
    animateScaleFrom(kNpcPopSeconds, kPopEasing, kPopLead, this, 0, 0.0f);
    animateScaleFrom(kNpcPopSeconds, kPopEasing, kPopLead, this, 1, scaleY + 0.5f);
    animateScaleFrom(kNpcPopSeconds, kPopEasing, kPopLead, this, 2, 0.0f);
    setInvulnerable(true, true, 0.0f);
    if (wanders) wanderTimer = localRandomFloat(kWanderMin, kWanderMax);

    const int32_t land = gameState().currentLandId();
    if (land == kCastleLand || campaign().landDaysHeld(land) >= 1) appear(0.0f);
    if (kind == npcs::kTreasureChest) createChestLight();
}

void GameNPC::createChestLight() {
    using namespace castlenpc;
    if (chestLight.get()) return;
    Layer* environment = battleServices().battleLayer();
    // The environment's layer owns the light: none without one.
    if (!environment) return;
    auto* light = new Light(Light::Point);
    light->setColor(255, 255, 0);
    light->setFadeRange(0.0f, kChestLightReach);
    light->ambientStrength = kChestLightAmbient;
    light->setPosition(x, y + kChestLightHeight, z);
    environment->addLight(light);
    chestLight.reset(light);
}

void GameNPC::removeChestLight() {
    Light* light = chestLight.get();
    chestLight.reset();
    if (!light) return;
    if (Layer* environment = battleServices().battleLayer(); environment && light->layer() == environment) {
        environment->destroyLight(light);
    } else {
        light->destroy();
    }
}

void GameNPC::update() {
    using namespace castlenpc;
    if (kind == npcs::kHammeringWorker) {
        if (Window::openWindowCount > 0) {
            frameSounds.clear();
        } else if (frameSounds.empty()) {
            frameSounds[kHammerFrame] = kHammerSound;
        }
    }
    const Reference alive(this);
    Game3DInteractiveModel::update();
    if (!alive.get() || !isActiveInWorld() || GameBehaviorRegistry::isGlobalPaused()) return;

    if (WorldLabel* own = label.get(); own && labelFade_ != labelFadeShown_) {
        own->setFade(labelFade_);
        labelFadeShown_ = labelFade_;
    }

    if (wanders) {
        Game3DModel* hero = active ? interactor.get() : nullptr;
        if (hero && isBusy(hero)) {
            if (movement) {
                movement->stop(false);
                movement->turnToFacePoint(true, hero->x, hero->y, hero->z, kTurnTolerance);
            }
            return;
        }
        if (isBusy(this)) return;
        wanderTimer -= frameStep() * timeScale;
        if (wanderTimer <= 0.0f) {
            wander();
            wanderTimer = localRandomFloat(kWanderMin, kWanderMax);
        }
        return;
    }
    if (!facesHero || !movement) return;
    IBattleWorld* world = currentBattleWorld();
    if (Game3DModel* hero = world ? world->controlledCharacter() : nullptr) {
        movement->turnToFacePoint(true, hero->x, hero->y, hero->z, kTurnTolerance);
    }
}

// --- Operations ----------------------------------------------------------------------------

void GameNPC::setSpaceFlags() {
    pushesCrowd = 1;
    pushableByAllies = 1;
    if (wanders && kind != npcs::kTreasureChest) {
        setOccupySpace(2);
        return;
    }
    canGiveWay = 0;
    setOccupySpace(3);
}

void GameNPC::popIn(float delay) {
    using namespace castlenpc;
    setScale(bodyScale, bodyScale, bodyScale);
    animateScaleFrom(kNpcPopSeconds, kPopEasing, delay, this, 0, 0.0f);
    animateScaleFrom(kNpcPopSeconds, kPopEasing, delay, this, 1, bodyScale + 0.5f);
    animateScaleFrom(kNpcPopSeconds, kPopEasing, delay, this, 2, 0.0f);
}

void GameNPC::appear(float delay) {
    using namespace castlenpc;
    speechText.clear();
    const float d = delay + kPopLead;
    stun(kHeldBeforePop + d + localRandomFloat(0.1f, 0.6f), false);
    popIn(d);
    globalDelayObject().cancelDelayedCall(SpecificFunctor(this, &GameNPC::hideNow));
    setVisible(1);
    setSpaceFlags();
    // The friendly look: the effect reads the team it is made for.
    const int32_t own = team;
    team = gameState().localTeam();
    spawnSummonEffect(this, d, 1.0f);
    team = own;
    if (WorldLabel* shown = label.get()) shown->setVisible(true);
}

void GameNPC::hideNow() { setVisible(0); }

void GameNPC::disappear(float delay) {
    using namespace castlenpc;
    speechText.clear();
    const bool atOnce = delay == -1.0f;
    const float a = atOnce ? 0.0f : delay + kPopLead;
    const float t = atOnce ? 0.0f : kNpcPopSeconds;
    const bool wasShown = scaleX != 0.0f;
    animateProperty(this, animatedScale(0), 0.0f, t, kPopEasing, a, AnimatedProperty::Scale);
    animateProperty(this, animatedScale(1), scaleY + 0.5f, t, kPopEasing, a, AnimatedProperty::Scale);
    animateProperty(this, animatedScale(2), 0.0f, t, kPopEasing, a, AnimatedProperty::Scale);
    const SpecificFunctor hide(this, &GameNPC::hideNow);
    globalDelayObject().cancelDelayedCall(hide);
    if (atOnce) {
        hideNow();
    } else {
        // Hidden once it has shrunk away.
        delayCall(hide, nullptr, a + t);
    }
    setOccupySpace(0);
    if (!atOnce && wasShown) {
        const int32_t own = team;
        team = gameState().localTeam();
        spawnSummonEffect(this, a, 1.0f);
        team = own;
    }
    if (WorldLabel* shown = label.get()) shown->setVisible(false);
}

void GameNPC::wander() {
    using namespace castlenpc;
    if (!movement) return;
    float point[3] = {homePosition[0], homePosition[1], homePosition[2]};
    bool found = false;
    if (NavMesh* mesh = movement->navMesh) {
        const int32_t before = localRandomDrawCount();
        const Vector3 p = mesh->getRandomPoint(kWanderArea, false);
        // No draw: the mesh has no open zone of the area.
        if (localRandomDrawCount() != before) {
            point[0] = p.x;
            point[1] = p.y;
            point[2] = p.z;
            found = true;
        }
    }
    if (!found) {
        const PointXZ offset = randomPointInRing(false, kWanderRadius, 0.0f);
        point[0] += offset.x;
        point[2] += offset.z;
        resolveMoveTarget(point, true, false);
    }
    movement->goToPoint(1, point[0], point[1], point[2], 0.0f);
}

}  // namespace keld
