#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

#include "engine/app/GameNetwork.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/object/ApplicationEvents.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/particles/SingleParticleEffects.h"
#include "engine/particles/Effect.h"
#include "engine/scene/Light.h"
#include "engine/scene/model/Model.h"
#include "engine/resources/model/ModelData.h"
#include "framework/battle/Game3DEnvironment.h"
#include "framework/behaviour/GameBehavior.h"
#include "framework/behaviour/GameBehaviorRegistry.h"
#include "framework/projectiles/GameProjectile.h"
#include "framework/weapons/GameWeapon.h"
#include "tests/support/FighterEffectsDouble.h"
#include "tests/support/FighterHarness.h"

namespace keld {
namespace {

// Counts the application events the world dispatches.
class EventCounter : public Object {
public:
    EventCounter() {
        for (int type : {Game3DEnvironment::kBattleLost, Game3DEnvironment::kBattleWon,
                         Game3DEnvironment::kAbilityUseQueued}) {
            applicationEvents().addEventListener(type, SpecificFunctor<EventCounter, Event*>(this, &EventCounter::on));
        }
    }
    ~EventCounter() override { applicationEvents().removeEventListenersOf(this); }
    void on(Event* e) { seen.push_back(e->type); }
    int count(int type) const { return int(std::count(seen.begin(), seen.end(), type)); }
    std::vector<int> seen;
};

// Records what the character-control operations were asked.
class RecordingEnvironment : public Game3DEnvironment {
public:
    void moveCharacter(Game3DModel* f, float dx, float dy) override { moves.push_back({f->unitNumber, dx, dy}); }
    void attack(Game3DModel* f, float, float) override { attacks.push_back(f->unitNumber); }
    struct Move {
        int32_t unit;
        float dx, dy;
    };
    std::vector<Move> moves;
    std::vector<int32_t> attacks;
};

// A display behaviour that counts its updates.
class CountingBehaviour : public GameBehavior<DisplayObject> {
public:
    void update() override { ++updates; }
    int updates = 0;
};

class MatchNetwork : public IGameNetwork {
public:
    bool isInMatch() override { return true; }
};

// Keeps every queued action.
class RecordingLockstep : public ILockstep {
public:
    LockstepAction* queueAction(int actionId, int flags, float p0, float p1, float p2, float p3,
                                float p4) override {
        LockstepAction a;
        a.actionId = uint16_t(actionId);
        a.params[0] = p0;
        a.params[1] = p1;
        a.params[2] = p2;
        a.params[3] = p3;
        a.params[4] = p4;
        queued.push_back(a);
        flagsSeen.push_back(flags);
        return &queued.back();
    }
    std::deque<LockstepAction> queued;
    std::vector<int> flagsSeen;
};

LockstepAction action(int id, int unit, float p0 = 0, float p1 = 0, float p2 = 0, float p3 = 0) {
    LockstepAction a;
    a.actionId = uint16_t(id);
    a.intParam = unit;
    a.params[0] = p0;
    a.params[1] = p1;
    a.params[2] = p2;
    a.params[3] = p3;
    return a;
}

struct WorldOwner {
    explicit WorldOwner(Game3DEnvironment* w) : world(w) {}
    ~WorldOwner() {
        if (world) world->destroy();
    }
    Game3DEnvironment* world;
};

TEST(Game3DEnvironment, EveryBattleNumbersItsFightersFrom100AndCountsFromZero) {
    test::FighterHarness h(5);
    h.spawn(1, 0, 0);
    h.spawn(1, 10, 0);
    GameBehaviorRegistry::setUpdateCount(7);
    for (int round = 0; round < 2; ++round) {
        Game3DEnvironment::frameCounter = 9;
        WorldOwner own(new Game3DEnvironment());
        EXPECT_EQ(Game3DEnvironment::frameCounter, 0);
        EXPECT_EQ(GameBehaviorRegistry::updateCount(), 0);
        EXPECT_EQ(h.spawn(1, 0, 20)->unitNumber, 100) << round;
        EXPECT_EQ(h.spawn(1, 0, 30)->unitNumber, 101) << round;
        EXPECT_EQ(Game3DEnvironment::current(), own.world);
        EXPECT_EQ(currentBattleWorld()->gravity(), 2.0f);
    }
    EXPECT_EQ(currentBattleWorld(), nullptr);
    EXPECT_EQ(Game3DEnvironment::current(), nullptr);
}

TEST(Game3DEnvironment, PublishesItsEffectsInOrderAndClearsOnlyItsOwn) {
    test::FighterHarness h(5);
    test::RecordingFighterEffects effects;
    effects.makeEffects = true;
    auto* world = new Game3DEnvironment();
    ASSERT_NE(world->mainLight, nullptr);
    EXPECT_EQ(world->firstLight(), world->mainLight);
    EXPECT_FLOAT_EQ(world->mainLight->ambientStrength, 0.3f);
    EXPECT_NE(world->mainLight->cascades(), nullptr);
    EXPECT_EQ(world->mainLight->direction[1], 1.0f);

    // Shadows, blood, two particle effects, shooting, environment: children in that order.
    const std::vector<DisplayObject*> expected = {world->shadowParticles, world->bloodEffects,
                                                  world->normalParticles(), world->sparkParticles(),
                                                  world->shootingEffects(), world->environmentEffects()};
    for (DisplayObject* d : expected) ASSERT_NE(d, nullptr);
    ASSERT_GE(world->getNumChildren(), int(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(world->getChildAt(int(i)), expected[i]) << i;
    EXPECT_EQ(effects.callsNamed("makeShootingEffects")[0].args, std::vector<float>{1.0f});
    EXPECT_EQ(effects.callsNamed("makeEnvironmentEffects")[0].args, (std::vector<float>{0.75f, 0.5f, 0.35f}));

    EXPECT_EQ(Game3DModel::sharedShadowSystem, world->shadowParticles);
    EXPECT_EQ(GameProjectile::shadowParticles, world->shadowParticles);
    EXPECT_EQ(Game3DModel::sharedBloodEffects, world->bloodEffects);
    EXPECT_EQ(Game3DEnvironment::sharedNormalParticles, world->normalParticles());
    EXPECT_EQ(Game3DModel::sharedSparkEffects, world->sparkParticles());
    EXPECT_EQ(GameProjectile::trailEffects, world->sparkParticles());
    EXPECT_EQ(GameProjectile::beamEffects, world->shootingEffects());
    EXPECT_EQ(Game3DEnvironment::sharedEnvironmentEffects, world->environmentEffects());

    // Another module's system in one of the pointers stays.
    SingleParticleEffects other;
    Game3DModel::sharedSparkEffects = &other;
    world->destroy();
    EXPECT_EQ(Game3DModel::sharedSparkEffects, &other);
    Game3DModel::sharedSparkEffects = nullptr;
    EXPECT_EQ(Game3DModel::sharedShadowSystem, nullptr);
    EXPECT_EQ(GameProjectile::shadowParticles, nullptr);
    EXPECT_EQ(Game3DModel::sharedBloodEffects, nullptr);
    EXPECT_EQ(Game3DEnvironment::sharedNormalParticles, nullptr);
    EXPECT_EQ(GameProjectile::trailEffects, nullptr);
    EXPECT_EQ(GameProjectile::beamEffects, nullptr);
    EXPECT_EQ(Game3DEnvironment::sharedEnvironmentEffects, nullptr);
}

TEST(Game3DEnvironment, ShotsAimsAndPicksThroughTheWorld) {
    test::FighterHarness h(5);
    test::RecordingFighterEffects effects;
    effects.makeEffects = true;
    WorldOwner own(new Game3DEnvironment());
    own.world->showShotEffect({1, 2, 3}, {4, 5, 6}, 7.0f, 0x102030);
    const auto bolts = effects.callsNamed("addBolt");
    ASSERT_EQ(bolts.size(), 1u);
    EXPECT_EQ(bolts[0].effect, own.world->shootingEffects());
    EXPECT_EQ(bolts[0].args, (std::vector<float>{16, 32, 48, 1, 2, 3, 4, 5, 6, 7, 1, 0}));

    Game3DModel* f = h.spawn(1, 30, 40);
    globalAnimator().finishAnimationsOf(f);  // the spawn's pop starts at scale 0
    std::vector<Game3DModel*> out{f};
    EXPECT_FALSE(own.world->pickAlongRay(nullptr, {f}, {30, 5, 0}, {0, 0, -1}, &out));
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(own.world->pickAlongRay(nullptr, {f}, {30, 5, 0}, {0, 0, 1}, &out));
    EXPECT_EQ(out, std::vector<Game3DModel*>{f});
    const Vector3 aim = own.world->getAimPoint(f);
    EXPECT_EQ(aim.x, f->x);
    EXPECT_EQ(aim.y, f->y);
    EXPECT_EQ(aim.z, f->z);
}

TEST(Game3DEnvironment, TheControlledCharacterDyingEndsTheBattleOnlyWithoutLivingTeammates) {
    for (bool teammate : {false, true}) {
        SCOPED_TRACE(teammate);
        test::FighterHarness h(5);
        EventCounter events;
        WorldOwner own(new Game3DEnvironment());
        Game3DEnvironment* w = own.world;
        Game3DModel* me = h.spawn(1, 0, 0);
        w->setControlledCharacter(me);
        if (teammate) w->addPlayerCharacter(h.spawn(1, 20, 0), 2);
        w->addPlayerCharacter(h.spawn(2, 40, 0), 3);
        me->setFloatProperty("hp", 0.0f, true);
        me->setIntProperty("dead", 1, true);
        EXPECT_EQ(events.count(Game3DEnvironment::kBattleLost), teammate ? 0 : 1);
        EXPECT_EQ(w->battleLost, !teammate);
        EXPECT_EQ(w->controlEnabled, !teammate);
        // Without a match the update never ends it.
        for (int i = 0; i < 3; ++i) w->update();
        EXPECT_EQ(events.count(Game3DEnvironment::kBattleLost), teammate ? 0 : 1);
        // Revived.
        me->setIntProperty("dead", 0, true);
        EXPECT_FALSE(w->battleLost);
        EXPECT_TRUE(w->controlEnabled);
    }
}

TEST(Game3DEnvironment, AMatchWithNoLivingPlayerCharacterIsLostOnce) {
    test::FighterHarness h(5, 30.0f, new MatchNetwork(), nullptr);
    EventCounter events;
    WorldOwner own(new Game3DEnvironment());
    for (int i = 0; i < 4; ++i) own.world->update();
    EXPECT_EQ(events.count(Game3DEnvironment::kBattleLost), 1);
    EXPECT_TRUE(own.world->battleLost);
    // A lost battle stops the normal update.
    EXPECT_EQ(Game3DEnvironment::frameCounter, 1);
    applicationEvents().dispatchEvent(Game3DEnvironment::kBattleWon);
    EXPECT_FALSE(own.world->battleWon);
}

TEST(Game3DEnvironment, TimeScaleReturnsAfterRealSeconds) {
    struct Case {
        float scale, duration, secondCallAt;
        float backAt;
    };
    for (const Case c : {Case{0.5f, 2.0f, 1.0f, 3.0f}, Case{0.0f, 1.0f, -1.0f, 1.0f}}) {
        SCOPED_TRACE(c.scale);
        test::FighterHarness h(5);
        WorldOwner own(new Game3DEnvironment());
        own.world->setTimeScale(c.scale, c.duration);
        EXPECT_EQ(GameBehaviorRegistry::globalTimeScale(), c.scale);
        float t = 0.0f;
        const float step = 0.05f;
        float backAt = -1.0f;
        while (t < 5.0f && backAt < 0.0f) {
            if (c.secondCallAt >= 0.0f && std::fabs(t - c.secondCallAt) < step / 2) {
                own.world->setTimeScale(c.scale, c.duration);
            }
            globalDelayObject().advance(step);
            t += step;
            if (GameBehaviorRegistry::globalTimeScale() == 1.0f) backAt = t;
        }
        EXPECT_NEAR(backAt, c.backAt, step * 1.5f);
    }
}

TEST(Game3DEnvironment, MoveInputIsSentForTheControlledCharacter) {
    RecordingLockstep turns;
    test::FighterHarness h(5, 30.0f, nullptr, &turns);
    WorldOwner own(new Game3DEnvironment());
    Game3DEnvironment* w = own.world;
    Game3DModel* me = h.spawn(1, 0, 0);
    w->setControlledCharacter(me);
    turns.queued.clear();
    w->update();
    EXPECT_TRUE(turns.queued.empty());
    w->moveInput[0] = 0.25f;
    w->moveInput[1] = -0.5f;
    w->moveChanged = true;
    w->attackInput = 1;
    w->update();
    ASSERT_EQ(turns.queued.size(), 1u);
    const LockstepAction& a = turns.queued[0];
    EXPECT_EQ(a.actionId, Game3DEnvironment::kMoveAction);
    EXPECT_EQ(a.intParam, me->unitNumber);
    EXPECT_EQ(turns.flagsSeen[0], ILockstep::QUEUE_FORCE);
    EXPECT_EQ(a.params[0], 0.25f);
    EXPECT_EQ(a.params[1], -0.5f);
    EXPECT_EQ(a.params[2], 1.0f);
    EXPECT_FALSE(w->moveChanged);
    EXPECT_EQ(w->attackInput, 0);
    // Suspended control sends nothing and clears the input.
    w->suspendControl(0.0f);
    w->moveChanged = true;
    w->update();
    EXPECT_EQ(turns.queued.size(), 1u);
    EXPECT_EQ(w->moveInput[0], 0.0f);
}

TEST(Game3DEnvironment, ActionsReachTheirCharacterAndMovesAttackOnlyWhenAsked) {
    test::FighterHarness h(5);
    EventCounter events;
    auto* w = new RecordingEnvironment();
    WorldOwner own(w);
    Game3DModel* me = h.spawn(1, 0, 0);
    Game3DModel* ally = h.spawn(1, 20, 0);
    w->setControlledCharacter(me);
    w->addPlayerCharacter(ally, 2);
    w->executeAction(action(100, ally->unitNumber, 0.5f, 0.25f, 0.0f));
    w->executeAction(action(100, me->unitNumber, -1.0f, 0.0f, 1.0f));
    w->executeAction(action(100, 999, 1.0f, 1.0f, 1.0f));
    ASSERT_EQ(w->moves.size(), 2u);
    EXPECT_EQ(w->moves[0].unit, ally->unitNumber);
    EXPECT_EQ(w->moves[0].dx, 0.5f);
    EXPECT_EQ(w->moves[0].dy, 0.25f);
    EXPECT_EQ(w->attacks, std::vector<int32_t>{me->unitNumber});

    w->executeAction(action(114, ally->unitNumber, 1, 2, 3, 805));
    EXPECT_EQ(events.count(Game3DEnvironment::kAbilityUseQueued), 0);
    w->executeAction(action(114, me->unitNumber, 4, 5, 6, 806));
    EXPECT_EQ(events.count(Game3DEnvironment::kAbilityUseQueued), 1);
    ASSERT_EQ(w->pendingAbilityUses.size(), 2u);
    EXPECT_EQ(w->pendingAbilityUses.begin()->first, me->unitNumber);
    EXPECT_EQ(w->aimPoints.at(ally->unitNumber), (std::array<float, 4>{1, 2, 3, 805}));
}

TEST(Game3DEnvironment, APlayerCharacterLeavesTheTablesWhenDeleted) {
    test::FighterHarness h(5);
    auto* w = new RecordingEnvironment();
    WorldOwner own(w);
    Game3DModel* me = h.spawn(1, 0, 0);
    Game3DModel* other = h.spawn(2, 20, 0);
    w->setControlledCharacter(me);
    w->addPlayerCharacter(other, 2);
    EXPECT_EQ(Game3DEnvironment::teams, (std::set<int32_t>{1, 2}));
    EXPECT_EQ(other->playerControlled, 1);
    EXPECT_EQ(other->removeAfterDeath, 0);
    EXPECT_EQ(other->playerNumber, 2);
    const int32_t unit = other->unitNumber;
    w->executeAction(action(114, unit, 1, 2, 3, 4));
    other->destroy(true);
    EXPECT_EQ(w->playerCharacters.count(unit), 0u);
    EXPECT_EQ(w->aimPoints.count(unit), 0u);
    EXPECT_EQ(w->pendingAbilityUses.count(unit), 0u);
    deleteDeferredObjects();
    w->executeAction(action(100, unit, 1, 1, 1));
    EXPECT_TRUE(w->moves.empty());

    const int32_t mine = me->unitNumber;
    me->destroy(true);
    deleteDeferredObjects();
    EXPECT_EQ(w->controlledCharacter(), nullptr);
    EXPECT_TRUE(w->playerCharacters.empty());
    w->update();  // nothing of the character is touched
    EXPECT_EQ(w->playerCharacters.count(mine), 0u);
}

TEST(Game3DEnvironment, LeavingPlayersLoseTheirCharactersButNeverTheControlledOne) {
    test::FighterHarness h(5);
    WorldOwner own(new Game3DEnvironment());
    Game3DEnvironment* w = own.world;
    Game3DModel* me = h.spawn(1, 0, 0);
    w->setControlledCharacter(me);
    Game3DModel* a = h.spawn(1, 20, 0);
    Game3DModel* b = h.spawn(1, 40, 0);
    Game3DModel* c = h.spawn(1, 60, 0);
    w->addPlayerCharacter(a, 2);
    w->addPlayerCharacter(b, 2);
    w->addPlayerCharacter(c, 3);
    w->removePlayerCharacter(12345);
    EXPECT_EQ(w->playerCharacters.size(), 4u);
    w->removePlayerCharacter(me->unitNumber);
    EXPECT_EQ(w->playerCharacters.size(), 4u);

    // b is down already (its death played long ago) and its body loops.
    b->dead = 1;
    b->setStopAtEnd(false);
    // The network's word alone moves nothing: the devices learn it at
    // different turns (the lockstep's leave removes them, at one turn).
    DataEvent left(IGameNetwork::GAME_NETWORK_PLAYER_LEFT);
    left.setInt("playerNumber", 2);
    IGameNetwork::instance()->dispatch(left);
    EXPECT_EQ(w->playerCharacters.size(), 4u);
    w->removePlayerCharacters(2);
    EXPECT_EQ(w->playerCharacters.size(), 2u);
    EXPECT_NE(a->dead, 0);
    EXPECT_NE(b->dead, 0);
    EXPECT_EQ(a->targetable, 0);
    EXPECT_NE(a->stopAtEnd, 0) << "a leaver's animations play once";
    EXPECT_NE(b->stopAtEnd, 0);
    EXPECT_EQ(c->dead, 0);
    EXPECT_EQ(c->stopAtEnd, 0);

    IGameNetwork::instance()->dispatchEvent(IGameNetwork::GAME_NETWORK_MATCH_ENDED);
    EXPECT_EQ(w->playerCharacters.size(), 1u);
    EXPECT_EQ(w->playerCharacters.begin()->second, me);
    EXPECT_EQ(me->dead, 0);
}

TEST(Game3DEnvironment, StartingTheBattleMakesACharacterAndSharesTheGround) {
    test::FighterHarness h(5);
    WorldOwner own(new Game3DEnvironment());
    Game3DEnvironment* w = own.world;
    w->worldModel = new Model("ground.rkm2");
    w->addChild(w->worldModel);
    ASSERT_TRUE(w->worldModel->modelData->loaded);
    GameProjectile::groundModel = nullptr;
    w->onSceneSet();
    Game3DModel* me = w->controlledCharacter();
    ASSERT_NE(me, nullptr);
    EXPECT_EQ(me->parent, w);
    EXPECT_EQ(w->playerCharacters.at(me->unitNumber), me);
    EXPECT_EQ(me->playerNumber, IGameNetwork::instance()->localPlayerNumber());
    EXPECT_EQ(GameProjectile::groundModel, w->worldModel);
    EXPECT_EQ(applicationEvents().getFloatProperty("characterHP"), me->hp);
    EXPECT_EQ(applicationEvents().getIntProperty("characterId"), me->getId());
    me->setFloatProperty("hp", me->hp - 2.0f, true);
    EXPECT_EQ(applicationEvents().getFloatProperty("characterHP"), me->hp);
    EXPECT_EQ(applicationEvents().getFloatProperty("characterHpChanged"), 0.0f);
    me->setFloatProperty("deltaHp", -2.0f, true);
    EXPECT_EQ(applicationEvents().getFloatProperty("characterHpChanged"), -2.0f);

    // A hit on the controlled character adds to the damage taken.
    DataEvent hit(Game3DModel::HIT);
    hit.setFloat("damage", 3.5f);
    me->dispatch(hit);
    me->dispatch(hit);
    EXPECT_EQ(Game3DEnvironment::damageTaken, 7.0f);
    EXPECT_EQ(applicationEvents().getFloatProperty("damageTaken"), 7.0f);

    // Replacing the character with itself changes nothing; another takes over.
    w->replaceControlledCharacter(me);
    EXPECT_FALSE(w->characterReplaced);
    Game3DModel* next = h.spawn(1, 10, 10);
    w->replaceControlledCharacter(next);
    EXPECT_EQ(w->controlledCharacter(), next);
    EXPECT_EQ(w->playerCharacters.count(me->unitNumber), 1u);
    me->setFloatProperty("hp", 1.0f, true);
    EXPECT_EQ(applicationEvents().getFloatProperty("characterHP"), next->hp);

    own.world->destroy();
    own.world = nullptr;
    EXPECT_EQ(GameProjectile::groundModel, nullptr);
}

TEST(Game3DEnvironment, TheStickIsReadWhenControlAllowsIt) {
    struct Case {
        const char* name;
        float x, y;
        bool analog, paused, stunned, enabled;
        float wantX, wantY;
    };
    const Case cases[] = {
        {"deflected at zero", 0, 0, true, false, false, true, 0.0001f, 0},
        {"analog", 3, 4, true, false, false, true, 3, 4},
        {"normalised", 3, 4, false, false, false, true, 0.6f, 0.8f},
        {"paused", 3, 4, true, true, false, true, 0, 0},
        {"stunned", 3, 4, true, false, true, true, 0, 0},
        {"suspended", 3, 4, true, false, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingLockstep turns;
        test::FighterHarness h(5, 30.0f, nullptr, &turns);
        WorldOwner own(new Game3DEnvironment());
        Game3DEnvironment* w = own.world;
        Game3DModel* me = h.spawn(1, 0, 0);
        w->setControlledCharacter(me);
        me->endStun();
        if (c.stunned) me->stun(5.0f, false);
        w->analogMove = c.analog;
        w->controlEnabled = c.enabled;
        applicationEvents().setFloatProperty("moveX", c.x);
        applicationEvents().setFloatProperty("moveY", c.y);
        if (c.paused) GameBehaviorRegistry::pauseAll();
        turns.queued.clear();
        applicationEvents().setIntProperty("moved", 1, true);
        GameBehaviorRegistry::resumeAll();
        EXPECT_NEAR(w->moveInput[0], c.wantX, 1e-6f);
        EXPECT_NEAR(w->moveInput[1], c.wantY, 1e-6f);
        EXPECT_TRUE(w->moveChanged);
        w->update();
        ASSERT_EQ(turns.queued.size(), c.enabled ? 1u : 0u);
        if (c.enabled) {
            EXPECT_EQ(turns.queued[0].intParam, me->unitNumber);
            EXPECT_NEAR(turns.queued[0].params[0], c.wantX, 1e-6f);
            EXPECT_EQ(turns.queued[0].params[2], 0.0f);
        }
        applicationEvents().setFloatProperty("moveX", 0.0f);
        applicationEvents().setFloatProperty("moveY", 0.0f);
        applicationEvents().setIntProperty("moved", 0);
    }
}

TEST(Game3DEnvironment, SuspendedControlComesBackAfterItsDelayUnlessSuspendedAgain) {
    test::FighterHarness h(5);
    WorldOwner own(new Game3DEnvironment());
    Game3DEnvironment* w = own.world;
    w->suspendControl(1.0f);
    EXPECT_FALSE(w->controlEnabled);
    w->setAttackInput(1);
    EXPECT_EQ(w->attackInput, 0);
    globalDelayObject().advance(1.05f);
    EXPECT_TRUE(w->controlEnabled);
    w->setAttackInput(1);
    EXPECT_EQ(w->attackInput, 1);

    w->suspendControl(2.0f);
    w->suspendControl(0.0f);
    globalDelayObject().advance(3.0f);
    EXPECT_FALSE(w->controlEnabled);
}

TEST(Game3DEnvironment, AFlashLightsForItsFramesAndPauseProofEffectsRunThroughThePause) {
    test::FighterHarness h(5);
    WorldOwner own(new Game3DEnvironment());
    Game3DEnvironment* w = own.world;
    w->flashLightAt(1, 2, 3, 0.1f, 10, 20, 30);  // no flash light: nothing
    EXPECT_EQ(w->flashFrames, 0);
    w->flashLight = new Light(Light::Point);
    w->addLight(w->flashLight);
    w->flashLight->turnOff();
    w->flashLightAt(1, 2, 3, 0.1f, 10, 20, 30);
    EXPECT_EQ(w->flashFrames, 3);
    EXPECT_TRUE(w->flashLight->isActive());
    EXPECT_EQ(w->flashLight->color[1], 20);
    w->update();
    w->update();
    EXPECT_TRUE(w->flashLight->isActive());
    w->update();
    EXPECT_FALSE(w->flashLight->isActive());
    // Shorter than a frame: still one frame, then off.
    w->flashLightAt(1, 2, 3, 0.001f, 10, 20, 30);
    EXPECT_EQ(w->flashFrames, 1);
    w->update();
    EXPECT_FALSE(w->flashLight->isActive());

    GameBehaviorRegistry::pauseAll();
    w->targetingTimeScale = 0.0f;
    auto* effect = new Effect(1.0f, 1.0f);
    auto* behaviour = new CountingBehaviour();
    w->addPauseProofEffect(effect);
    w->addPauseProofEffect(behaviour);
    w->addPauseProofEffect(nullptr);
    EXPECT_EQ(effect->parent, w);
    ASSERT_EQ(w->pauseProofBehaviours.size(), 2u);
    EXPECT_EQ(w->pauseProofBehaviours[0].get(), effect);
    EXPECT_EQ(w->pauseProofBehaviours[1].get(), behaviour);
    const int32_t frames = Game3DEnvironment::frameCounter;
    w->update();
    w->update();
    EXPECT_EQ(Game3DEnvironment::frameCounter, frames);
    EXPECT_EQ(behaviour->updates, 2);
    EXPECT_EQ(w->pauseProofBehaviours.size(), 2u);
    effect->destroy(true);
    behaviour->destroy(true);
    w->update();
    EXPECT_EQ(behaviour->updates, 2);
    EXPECT_TRUE(w->pauseProofBehaviours.empty());
    // Deleted at once while listed: dropped without being touched.
    auto* gone = new CountingBehaviour();
    w->addPauseProofEffect(gone);
    gone->destroy(false);
    w->update();
    EXPECT_TRUE(w->pauseProofBehaviours.empty());
    GameBehaviorRegistry::resumeAll();
    deleteDeferredObjects();
}

TEST(Game3DEnvironment, TheControlledCharactersWeaponEffectFlashesAtItsMuzzle) {
    test::FighterHarness h(5);
    EventCounter events;
    applicationEvents().addEventListener(Game3DEnvironment::kAbilityEffect,
                                         SpecificFunctor<EventCounter, Event*>(&events, &EventCounter::on));
    WorldOwner own(new Game3DEnvironment());
    Game3DEnvironment* w = own.world;
    Game3DModel* me = h.spawn(1, 0, 0, "");
    w->setControlledCharacter(me);
    w->flashLight = new Light(Light::Point);
    w->addLight(w->flashLight);
    w->flashLight->turnOff();
    auto* weapon = new GameWeapon();
    weapon->shotEffectColor = {10.0f, 20.0f, 30.0f};
    me->attackingWeapon = weapon;

    struct Case {
        bool hit, showShot, selected;
        bool flashes;
        int abilityEvents;
    };
    for (const Case c : {Case{true, true, false, true, 0}, Case{false, true, false, false, 0},
                         Case{true, false, true, false, 1}}) {
        w->flashLight->turnOff();
        me->lastAttackHit = c.hit ? 1 : 0;
        weapon->showShotEffect = c.showShot;
        w->selectedAbility = c.selected ? weapon : nullptr;
        events.seen.clear();
        me->dispatchEvent(Game3DModel::ATTACK_EFFECT);
        EXPECT_EQ(w->flashLight->isActive(), c.flashes);
        EXPECT_EQ(events.count(Game3DEnvironment::kAbilityEffect), c.abilityEvents);
    }
    // Without a muzzle point: 12 units ahead of the character.
    me->lastAttackHit = 1;
    weapon->showShotEffect = true;
    me->dispatchEvent(Game3DModel::ATTACK_EFFECT);
    const Vector3 forward = me->getForwardVector();
    EXPECT_NEAR(w->flashLight->position[0], me->x + 12.0f * forward.x, 1e-4f);
    EXPECT_NEAR(w->flashLight->position[2], me->z + 12.0f * forward.z, 1e-4f);
    EXPECT_EQ(w->flashLight->color[2], 30);
    me->attackingWeapon = nullptr;
    weapon->destroy();
}

TEST(Game3DEnvironment, ThePauseHoldsTheLayersDelayedCalls) {
    test::FighterHarness h(5);
    WorldOwner own(new Game3DEnvironment());
    Game3DEnvironment* w = own.world;
    w->suspendControl(0.5f);
    // As the pause window publishes it.
    applicationEvents().addIntProperty("paused", 1, true);
    globalDelayObject().advance(1.0f);
    EXPECT_FALSE(w->controlEnabled);
    applicationEvents().setIntProperty("paused", 0, true);
    globalDelayObject().advance(0.55f);
    EXPECT_TRUE(w->controlEnabled);
}

}  // namespace
}  // namespace keld
