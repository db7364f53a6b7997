// Picking and ability targeting of the battle world: fighters along a ray
// by the weapon's reach, the ground in front of them, screen picks through
// the world's camera, the aim point, the wait for a ground point (start,
// the tap that becomes action 114, the end when it ran, cancels), the
// queued uses, the marker, and aimed replays that never read this device's
// view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <limits>
#include <vector>

#include "engine/app/InputEventBuffer.h"
#include "engine/app/LockstepTurns.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/object/ApplicationEvents.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/resources/model/ModelData.h"
#include "engine/scene/Camera.h"
#include "engine/scene/model/Model.h"
#include "engine/ui/button/ToggleButton.h"
#include "engine/ui/button/ToggleManager.h"
#include "framework/battle/Game3DEnvironment.h"
#include "framework/behaviour/GameBehaviorRegistry.h"
#include "framework/hud/GameWeaponButton.h"
#include "framework/screens/pause/GamePauseWindow.h"
#include "framework/weapons/Game3DWeapon.h"
#include "framework/weapons/GameWeapon.h"
#include "tests/support/FighterHarness.h"

namespace keld {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Every targeting event and the lost battle, in order.
class TargetingEvents : public Object {
public:
    TargetingEvents() {
        for (int type = Game3DEnvironment::kTargetingStarted; type <= Game3DEnvironment::kAbilityEffect; ++type) {
            applicationEvents().addEventListener(type, SpecificFunctor<TargetingEvents, Event*>(this, &TargetingEvents::on));
        }
    }
    ~TargetingEvents() override { applicationEvents().removeEventListenersOf(this); }
    void on(Event* e) { seen.push_back(e->type); }
    int count(int type) const { return int(std::count(seen.begin(), seen.end(), type)); }
    std::vector<int> seen;
};

class TargetingLockstep : public ILockstep {
public:
    LockstepAction* queueAction(int actionId, int flags, float p0, float p1, float p2, float p3, float p4) override {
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

// A weapon whose readiness the test sets and whose uses it counts; a use
// may run a step of the test.
class TargetingWeapon : public Game3DWeapon {
public:
    TargetingWeapon(int32_t kind, int32_t type) {
        useKind = kind;
        typeId = type;
    }
    bool canUse() override { return ready; }
    bool use() override {
        ++uses;
        if (onUse) onUse();
        return true;
    }
    bool ready = true;
    int uses = 0;
    std::function<void()> onUse;
};

// Claims a hit at `distance` on every ray, wherever it stands.
class ClaimingFighter : public Game3DModel {
public:
    ClaimingFighter() : Game3DModel("", 0) {}
    float rayHitDistance(ScreenRay& ray, const InputEvent*, bool, bool, float, float) override {
        ray.hit = {1.0f, 2.0f, 3.0f};
        return distance;
    }
    float intersectRay(const Vector3&, const Vector3&, Vector3* hitOut, bool) override {
        if (hitOut) *hitOut = {1.0f, 2.0f, 3.0f};
        return distance;
    }
    float distance = 10.0f;
};

class RefusingEnvironment : public Game3DEnvironment {
public:
    bool isValidTargetPoint(float, float, float, GameWeapon*) override { return false; }
};

class AimingEnvironment : public Game3DEnvironment {
public:
    bool isAimedAttack(Game3DModel* f, GameWeapon* w) override { return w && f && f->playerControlled; }
};

LockstepAction abilityAction(int32_t unit, float x, float y, float z, float type) {
    LockstepAction a;
    a.actionId = Game3DEnvironment::kAbilityAtPointAction;
    a.intParam = unit;
    a.params[0] = x;
    a.params[1] = y;
    a.params[2] = z;
    a.params[3] = type;
    return a;
}

InputEvent tapAt(float x, float y, int type = kInputTap) {
    InputEvent e;
    e.set(kInputDevicePointer, type, false, x, y);
    return e;
}

class TargetingTest : public ::testing::Test {
protected:
    // The world is made after the harness, which resets what it publishes.
    explicit TargetingTest(Game3DEnvironment* (*make)() = nullptr) : world(make ? make() : new Game3DEnvironment()) {
        GamePauseWindow::pauseCount = 0;
        cam = world->Layer3D::camera;
        // Above and behind (30, 5, 40), looking down at it at 45 degrees.
        cam->setPosition(30.0f, 105.0f, 140.0f);
        cam->setRotation(45.0f, 0.0f, 0.0f);
        cam->updateRotation();
        cam->updateMatrices();
    }
    ~TargetingTest() override {
        for (Game3DModel* f : test::FighterHarness::liveFighters()) {
            f->currentWeapon = nullptr;
            f->attackingWeapon = nullptr;
        }
        for (GameWeapon* w : weapons) w->destroy(false);
        world->destroy();
        deleteDeferredObjects();
        GamePauseWindow::pauseCount = 0;
    }

    // A fighter of the team at (x, z), a 6 x 10 x 6 box standing on its
    // position.
    Game3DModel* fighter(int32_t team, float x, float z) {
        Game3DModel* f = h.spawn(team, x, z, "");
        f->setPickBox(-3.0f, 0.0f, -3.0f, 3.0f, 10.0f, 3.0f);
        f->endStun();
        // Past the spawn's pop, which starts at scale 0.
        globalAnimator().finishAnimationsOf(f);
        return f;
    }
    TargetingWeapon* weapon(int32_t kind, int32_t type) {
        auto* w = new TargetingWeapon(kind, type);
        weapons.push_back(w);
        return w;
    }
    // The controlled character at (x, height, z) holding an ability of
    // type 805 aimed at a ground point.
    Game3DModel* characterWithAbility(float x = 0.0f, float height = 0.0f, float z = 0.0f) {
        me = fighter(1, x, z);
        me->setPosition(x, height, z);
        world->setControlledCharacter(me);
        ability = weapon(GameWeapon::kGroundPointAbility, 805);
        me->currentWeapon = ability;
        return me;
    }
    // The ground model of the stand-in bundle, its top at `height`: it picks
    // by its mesh's box, whose top is the block's (10 above the floor).
    Model* ground(float height) {
        world->worldModel = new Model("ground.rkm2");
        world->addChild(world->worldModel);
        world->worldModel->setPosition(0.0f, height - 10.0f, 0.0f);
        return world->worldModel;
    }
    Vector2 screenOf(float x, float y, float z) { return cam->worldToScreen(false, x, y, z); }

    TargetingLockstep turns;
    test::FighterHarness h{5, 30.0f, nullptr, &turns};
    TargetingEvents events;
    Game3DEnvironment* world;
    Camera* cam = nullptr;
    Game3DModel* me = nullptr;
    TargetingWeapon* ability = nullptr;
    std::vector<GameWeapon*> weapons;
};

// --- Picking ---------------------------------------------------------------------------

TEST_F(TargetingTest, ARayTakesTheFightersTheWeaponReaches) {
    Game3DModel* near = fighter(2, 50.0f, 0.0f);
    Game3DModel* mid = fighter(2, 100.0f, 0.0f);
    Game3DModel* far = fighter(2, 900.0f, 0.0f);
    struct Case {
        const char* name;
        bool armed;
        float shootThrough, range, minRange;
        std::vector<Game3DModel*> want;
    };
    const Case cases[] = {
        {"no weapon: every one at any distance", false, 0, 0, 0, {near, mid, far}},
        {"nearest within range", true, 0, 500, 0, {near}},
        {"nearest beyond the minimum", true, 0, 999999, 60, {mid}},
        {"through, within range", true, 2, 500, 0, {near, mid}},
        {"a fraction does not shoot through", true, 0.5f, 999999, 0, {near}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TargetingWeapon* w = nullptr;
        if (c.armed) {
            w = weapon(GameWeapon::kPlainWeapon, 1);
            w->shootThrough = c.shootThrough;
            w->range = c.range;
            w->minRange = c.minRange;
        }
        std::vector<Game3DModel*> out{far};
        const bool found = world->pickAlongRay(w, {near, mid, far}, {0, 5, 0}, {1, 0, 0}, &out);
        EXPECT_EQ(found, !c.want.empty());
        EXPECT_EQ(world->targets, c.want);
        EXPECT_EQ(out, c.want);
        EXPECT_EQ(world->pickDistance, -1.0f);
        EXPECT_EQ(world->pickPoint[0], -1.0f);
    }
    // The hit point lands in the fighter, each one once.
    world->pickAlongRay(nullptr, {near, near}, {0, 5, 0}, {1, 0, 0}, nullptr);
    EXPECT_EQ(world->targets, std::vector<Game3DModel*>{near});
    EXPECT_NEAR(near->hitEffectPoint[0], 47.0f, 1e-3f);
    EXPECT_NEAR(near->hitEffectPoint[1], 5.0f, 1e-3f);
    // Dead fighters and rays without a direction take nothing.
    near->dead = 1;
    std::vector<Game3DModel*> out{near};
    EXPECT_FALSE(world->pickAlongRay(nullptr, {near}, {0, 5, 0}, {1, 0, 0}, &out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(world->pickAlongRay(nullptr, {mid}, {0, 5, 0}, {0, 0, 0}, &out));
    EXPECT_FALSE(world->pickAlongRay(nullptr, {mid}, {0, 5, 0}, {kNaN, 0, 0}, &out));
    near->dead = 0;
}

TEST_F(TargetingTest, TheGroundHidesTheFightersBehindItUnlessIgnored) {
    ground(0.0f);
    // Down from (0, 30, 0) the ray meets the ground at (60, 0, 0), 67.08 away.
    auto* before = h.place(new ClaimingFighter(), 2, 0.0f, 0.0f);
    auto* behind = h.place(new ClaimingFighter(), 2, 0.0f, 0.0f);
    before->distance = 40.0f;
    behind->distance = 90.0f;
    for (bool ignore : {false, true}) {
        SCOPED_TRACE(ignore);
        world->ignoreGroundOcclusion = ignore;
        world->pickAlongRay(nullptr, {before, behind}, {0, 30, 0}, {1, -0.5f, 0}, nullptr);
        EXPECT_NEAR(world->pickDistance, 67.082f, 1e-2f);
        EXPECT_NEAR(world->pickedPoint[0], 60.0f, 1e-3f);
        EXPECT_NEAR(world->pickedPoint[1], 0.0f, 1e-3f);
        EXPECT_EQ(world->targets, ignore ? (std::vector<Game3DModel*>{before, behind})
                                         : (std::vector<Game3DModel*>{before}));
    }
}

TEST_F(TargetingTest, AScreenPointPicksThroughTheWorldsCameraAndSkipsWhatIsBehindIt) {
    characterWithAbility(0.0f, 0.0f, 100.0f);
    Game3DModel* enemy = fighter(2, 30.0f, 40.0f);
    Game3DModel* friendOfMine = fighter(1, 30.0f, 40.0f);
    Game3DModel* untargetable = fighter(2, 30.0f, 40.0f);
    untargetable->setTargetable(0);
    const Vector2 at = screenOf(30.0f, 5.0f, 40.0f);
    // The default candidates: targetable fighters of other teams.
    EXPECT_TRUE(world->pickAtScreenPoint(nullptr, nullptr, at.x, at.y));
    EXPECT_EQ(world->targets, std::vector<Game3DModel*>{enemy});
    EXPECT_EQ(world->pickRayDirection[2], 0.0f);
    world->friendlyTargetsOn = true;
    world->pickAtScreenPoint(nullptr, nullptr, at.x, at.y);
    EXPECT_EQ(world->targets, (std::vector<Game3DModel*>{enemy, friendOfMine}));
    world->friendlyTargetsOn = false;

    // A fighter that claims the ray: taken in front of the camera only.
    auto* claiming = h.place(new ClaimingFighter(), 2, 30.0f, 40.0f);
    const std::vector<Game3DModel*> only{claiming};
    EXPECT_TRUE(world->pickAtScreenPoint(nullptr, &only, at.x, at.y));
    claiming->setPosition(30.0f, 105.0f, 300.0f);
    EXPECT_FALSE(world->pickAtScreenPoint(nullptr, &only, at.x, at.y));
    // Along a ray it is taken wherever it stands.
    EXPECT_TRUE(world->pickAlongRay(nullptr, only, {0, 0, 0}, {1, 0, 0}, nullptr));
}

TEST_F(TargetingTest, FightersOutsideTheViewAreSkippedOnlyWhenAskedAndNotTouched) {
    const int frame = renderFrameNumber();
    setRenderFrameNumber(10);
    Game3DModel* seen = fighter(2, 50.0f, 0.0f);
    Game3DModel* culled = fighter(2, 100.0f, 0.0f);
    culled->cullFrame = renderFrameNumber();
    culled->culledThisFrame = 1;
    culled->hitEffectPoint[0] = 7.0f;
    world->pickAlongRay(nullptr, {seen, culled}, {0, 5, 0}, {1, 0, 0}, nullptr);
    EXPECT_EQ(world->targets, (std::vector<Game3DModel*>{seen, culled}));
    world->visibleTargetsOnly = true;
    seen->hitEffectPoint[0] = 7.0f;
    world->pickAlongRay(nullptr, {seen, culled}, {0, 5, 0}, {1, 0, 0}, nullptr);
    EXPECT_EQ(world->targets, std::vector<Game3DModel*>{seen});
    EXPECT_EQ(seen->hitEffectPoint[0], 7.0f);
    // Culled in an earlier frame: seen now.
    culled->cullFrame = renderFrameNumber() - 1;
    world->pickAlongRay(nullptr, {seen, culled}, {0, 5, 0}, {1, 0, 0}, nullptr);
    EXPECT_EQ(world->targets, (std::vector<Game3DModel*>{seen, culled}));
    setRenderFrameNumber(frame);
}

TEST_F(TargetingTest, TheAimPointComesFromTheUseThenTheTargetThenTheFighter) {
    Game3DModel* f = fighter(1, 10.0f, 20.0f);
    Game3DModel* target = fighter(2, 60.0f, 70.0f);
    world->addPlayerCharacter(f, 2);
    struct Case {
        const char* name;
        bool aim, pending, hasTarget;
        Vector3 want;
    };
    const Case cases[] = {
        {"nothing", false, false, false, {10, 0, 20}},
        {"a target", false, false, true, {60, 0, 70}},
        {"a pending use", false, true, true, {4, 5, 6}},
        {"an aim point", true, true, true, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world->aimPoints.clear();
        world->pendingAbilityUses.clear();
        if (c.aim) world->aimPoints[f->unitNumber] = {1, 2, 3, 805};
        if (c.pending) world->pendingAbilityUses[f->unitNumber] = {4, 5, 6, 805};
        f->setTarget(c.hasTarget ? target : nullptr);
        const Vector3 p = world->getAimPoint(f);
        EXPECT_EQ(p.x, c.want.x);
        EXPECT_EQ(p.y, c.want.y);
        EXPECT_EQ(p.z, c.want.z);
    }
    world->pendingAbilityUses.clear();
}

// --- Targeting -------------------------------------------------------------------------

TEST_F(TargetingTest, AReadyGroundAbilityStartsTargetingSlowedOrPaused) {
    characterWithAbility();
    for (float scale : {0.25f, 0.0f}) {
        SCOPED_TRACE(scale);
        world->pendingAbilityUses.clear();
        world->aimPoints.clear();
        events.seen.clear();
        world->targetingTimeScale = scale;
        world->update();
        world->update();
        EXPECT_TRUE(world->targeting);
        EXPECT_EQ(world->selectedAbility, ability);
        EXPECT_EQ(events.count(Game3DEnvironment::kTargetingStarted), 1);
        EXPECT_EQ(GameBehaviorRegistry::globalTimeScale(), scale == 0.0f ? 1.0f : scale);
        EXPECT_EQ(GamePauseWindow::pauseCount, scale == 0.0f ? 1 : 0);

        // The use ran on every device: the wait is over and the clock is back.
        world->executeAction(abilityAction(me->unitNumber, 30, 0, 40, 805));
        EXPECT_EQ(world->pendingAbilityUses.at(me->unitNumber), (std::array<float, 4>{30, 0, 40, 805}));
        EXPECT_EQ(world->aimPoints.at(me->unitNumber), (std::array<float, 4>{30, 0, 40, 805}));
        EXPECT_EQ(events.count(Game3DEnvironment::kAbilityUseQueued), 1);
        EXPECT_FALSE(world->targeting);
        EXPECT_EQ(GameBehaviorRegistry::globalTimeScale(), 1.0f);
        EXPECT_EQ(GamePauseWindow::pauseCount, 0);
        // With its use pending, targeting does not start again.
        world->updateAbilityUses();
        EXPECT_FALSE(world->targeting);
        EXPECT_EQ(events.count(Game3DEnvironment::kTargetingStarted), 1);
    }
}

TEST_F(TargetingTest, NothingStartsForAnotherKindAnUnreadyAbilityOrTheDead) {
    struct Case {
        const char* name;
        int32_t kind;
        bool ready, dead;
    };
    const Case cases[] = {
        {"plain weapon", GameWeapon::kPlainWeapon, true, false},
        {"instant ability", GameWeapon::kInstantAbility, true, false},
        {"not ready", GameWeapon::kGroundPointAbility, false, false},
        {"dead", GameWeapon::kGroundPointAbility, true, true},
    };
    characterWithAbility();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ability->useKind = c.kind;
        ability->ready = c.ready;
        me->dead = c.dead ? 1 : 0;
        world->updateAbilityUses();
        EXPECT_FALSE(world->targeting);
        EXPECT_EQ(world->selectedAbility, nullptr);
    }
    me->dead = 0;
    EXPECT_TRUE(events.seen.empty());
}

TEST_F(TargetingTest, ACancelledWaitGivesTheClockBackAndRestoresTheSelection) {
    // One grouped button selected; the restore (nothing remembered) clears it.
    auto* button = new ToggleButton();
    GameWeaponButton::getGroup().addToggle(button);
    for (float scale : {0.0f, 0.5f}) {
        SCOPED_TRACE(scale);
        world->targetingTimeScale = scale;
        if (!me) characterWithAbility();
        GameWeaponButton::getGroup().toggle(button, false);
        ASSERT_EQ(GameWeaponButton::getGroup().getSelectedToggle(), button);
        world->updateAbilityUses();
        ASSERT_TRUE(world->targeting);
        events.seen.clear();
        // The ability stops being ready.
        ability->ready = false;
        world->updateAbilityUses();
        EXPECT_FALSE(world->targeting);
        EXPECT_EQ(world->selectedAbility, nullptr);
        EXPECT_EQ(events.seen, std::vector<int>{Game3DEnvironment::kTargetingCancelled});
        EXPECT_EQ(GameWeaponButton::getGroup().getSelectedToggle(), nullptr);
        EXPECT_EQ(GamePauseWindow::pauseCount, 0);
        EXPECT_EQ(GameBehaviorRegistry::globalTimeScale(), 1.0f);
        ability->ready = true;
    }
    // A second cancel does nothing.
    events.seen.clear();
    world->cancelTargeting();
    EXPECT_TRUE(events.seen.empty());
    GameWeaponButton::getGroup().removeToggle(button);
    button->destroy(false);
}

TEST_F(TargetingTest, ATapOnTheGroundQueuesTheUseAtTheCharactersHeight) {
    ground(5.0f);
    characterWithAbility(0.0f, 2.0f, 100.0f);
    world->updateAbilityUses();
    ASSERT_TRUE(world->targeting);
    const Vector2 at = screenOf(30.0f, 5.0f, 40.0f);
    InputEvent tap = tapAt(at.x, at.y);
    EXPECT_TRUE(world->handleTargetingInput(tap));
    ASSERT_EQ(turns.queued.size(), 1u);
    const LockstepAction& a = turns.queued[0];
    EXPECT_EQ(a.actionId, Game3DEnvironment::kAbilityAtPointAction);
    EXPECT_EQ(turns.flagsSeen[0], ILockstep::QUEUE_FORCE);
    EXPECT_EQ(a.intParam, me->unitNumber);
    EXPECT_NEAR(a.params[0], 30.0f, 1e-3f);
    EXPECT_EQ(a.params[1], 2.0f);
    EXPECT_NEAR(a.params[2], 40.0f, 1e-3f);
    EXPECT_EQ(a.params[3], 805.0f);
    EXPECT_EQ(a.params[4], 0.0f);
    EXPECT_NEAR(world->pickedPoint[1], 5.0f, 1e-3f);
    EXPECT_EQ(events.count(Game3DEnvironment::kTargetRefused), 0);

    // Above the horizon: no ground, refused, still taken.
    InputEvent sky = tapAt(at.x, at.y + 20.0f * cam->viewHeight());
    EXPECT_TRUE(world->handleTargetingInput(sky));
    EXPECT_EQ(turns.queued.size(), 1u);
    EXPECT_EQ(world->pickDistance, -1.0f);
    EXPECT_EQ(events.count(Game3DEnvironment::kTargetRefused), 1);

    // Other events, taps that are not finite, or no wait: not taken.
    InputEvent press = tapAt(at.x, at.y, kInputPress);
    InputEvent lost = tapAt(kNaN, at.y);
    InputEvent endless = tapAt(at.x, std::numeric_limits<float>::infinity());
    EXPECT_FALSE(world->handleTargetingInput(press));
    EXPECT_FALSE(world->handleTargetingInput(lost));
    EXPECT_FALSE(world->handleTargetingInput(endless));
    world->cancelTargeting();
    EXPECT_FALSE(world->handleTargetingInput(tap));
    EXPECT_EQ(turns.queued.size(), 1u);
    EXPECT_EQ(events.count(Game3DEnvironment::kTargetRefused), 1);
}

TEST_F(TargetingTest, WithoutGroundDataTheTapMeetsTheCharactersLevel) {
    world->worldModel = new Model("");
    world->addChild(world->worldModel);
    ASSERT_FALSE(world->worldModel->modelData && world->worldModel->modelData->loaded);
    characterWithAbility(0.0f, 5.0f, 100.0f);
    world->updateAbilityUses();
    const Vector2 at = screenOf(30.0f, 5.0f, 40.0f);
    InputEvent tap = tapAt(at.x, at.y);
    EXPECT_TRUE(world->handleTargetingInput(tap));
    ASSERT_EQ(turns.queued.size(), 1u);
    EXPECT_NEAR(turns.queued[0].params[0], 30.0f, 1e-3f);
    EXPECT_NEAR(turns.queued[0].params[2], 40.0f, 1e-3f);
    EXPECT_NEAR(world->pickDistance, 100.0f * std::sqrt(2.0f), 1e-2f);
    // A ray rising away from that level meets nothing behind the camera.
    InputEvent sky = tapAt(at.x, at.y + 20.0f * cam->viewHeight());
    EXPECT_TRUE(world->handleTargetingInput(sky));
    EXPECT_EQ(world->pickDistance, -1.0f);
    EXPECT_EQ(turns.queued.size(), 1u);
    EXPECT_EQ(events.count(Game3DEnvironment::kTargetRefused), 1);
}

class RefusingTargetingTest : public TargetingTest {
protected:
    RefusingTargetingTest() : TargetingTest([]() -> Game3DEnvironment* { return new RefusingEnvironment(); }) {}
};

TEST_F(RefusingTargetingTest, ARefusedPointIsNotQueued) {
    ground(5.0f);
    characterWithAbility(0.0f, 2.0f, 100.0f);
    world->updateAbilityUses();
    const Vector2 at = screenOf(30.0f, 5.0f, 40.0f);
    InputEvent tap = tapAt(at.x, at.y);
    EXPECT_TRUE(world->handleTargetingInput(tap));
    EXPECT_TRUE(turns.queued.empty());
    EXPECT_EQ(events.count(Game3DEnvironment::kTargetRefused), 1);
    world->cancelTargeting();
}

TEST_F(TargetingTest, AMarkerFadesWhereTheTapMetTheGround) {
    const int before = world->getNumChildren();
    EXPECT_EQ(world->showTargetMarker(1, 2, 3), nullptr);
    EXPECT_EQ(world->getNumChildren(), before);

    world->targetMarkerTexture = "marker.png";
    DisplayObject* marker = world->showTargetMarker(1, 2, 3);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->parent, world);
    EXPECT_EQ(marker->rotationX, 90.0f);
    EXPECT_EQ(marker->x, 1.0f);
    EXPECT_EQ(marker->y, 2.0f);
    EXPECT_EQ(marker->z, 3.0f);
    Reference alive(marker);
    globalAnimator().advanceBy(0.25f);
    EXPECT_LT(marker->alpha, 1.0f);
    EXPECT_LT(marker->scaleX, 1.0f);
    EXPECT_GT(marker->scaleX, 0.4f);
    globalAnimator().advanceBy(0.3f);
    deleteDeferredObjects();
    EXPECT_EQ(alive.get(), nullptr);
    EXPECT_EQ(world->getNumChildren(), before);

    // A tap shows it 3 above the picked ground.
    ground(0.0f);
    characterWithAbility(0.0f, 0.0f, 100.0f);
    world->updateAbilityUses();
    const Vector2 at = screenOf(30.0f, 0.0f, 40.0f);
    InputEvent tap = tapAt(at.x, at.y);
    world->handleTargetingInput(tap);
    auto* shown = world->getChildAt(world->getNumChildren() - 1);
    EXPECT_NEAR(shown->y, 3.0f, 1e-3f);
    EXPECT_NEAR(shown->z, 40.0f, 1e-3f);
    world->cancelTargeting();
}

// --- Queued uses -------------------------------------------------------------------------

TEST_F(TargetingTest, AQueuedUseTurnsTheFighterAndUsesTheAbilityThere) {
    characterWithAbility();
    world->executeAction(abilityAction(me->unitNumber, 0, 0, 0, 805));
    // The point straight ahead: facing it at once.
    const Vector3 ahead = me->getForwardVector();
    world->pendingAbilityUses[me->unitNumber] = {ahead.x * 50.0f, 0.0f, ahead.z * 50.0f, 805.0f};
    world->updateAbilityUses();
    EXPECT_EQ(ability->uses, 1);
    EXPECT_TRUE(world->pendingAbilityUses.empty());
    EXPECT_EQ(world->aimPoints.count(me->unitNumber), 1u);

    // Behind it: it turns first and uses the ability once it faces the point.
    ability->effectArc = 10.0f;
    world->pendingAbilityUses[me->unitNumber] = {-ahead.x * 50.0f, 0.0f, -ahead.z * 50.0f, 805.0f};
    world->updateAbilityUses();
    EXPECT_EQ(ability->uses, 1);
    EXPECT_EQ(world->pendingAbilityUses.size(), 1u);
    for (int i = 0; i < 200 && !world->pendingAbilityUses.empty(); ++i) world->updateAbilityUses();
    EXPECT_EQ(ability->uses, 2);
    EXPECT_TRUE(world->pendingAbilityUses.empty());
    EXPECT_EQ(events.count(Game3DEnvironment::kTargetingCancelled), 0);
}

TEST_F(TargetingTest, ASwitchedWeaponDropsThePendingUseAndTellsTheHud) {
    auto* button = new ToggleButton();
    GameWeaponButton::getGroup().addToggle(button);
    characterWithAbility();
    Game3DModel* mate = fighter(1, 50.0f, 0.0f);
    world->addPlayerCharacter(mate, 2);
    TargetingWeapon* mateAbility = weapon(GameWeapon::kGroundPointAbility, 806);
    mate->currentWeapon = mateAbility;
    world->updateAbilityUses();
    ASSERT_TRUE(world->targeting);
    // Neither can turn: both uses wait.
    me->movement->turningEnabled = false;
    mate->movement->turningEnabled = false;
    world->executeAction(abilityAction(me->unitNumber, 0, 0, -50, 805));
    world->executeAction(abilityAction(mate->unitNumber, 0, 0, -50, 806));
    events.seen.clear();
    ASSERT_EQ(GameWeaponButton::getGroup().getSelectedToggle(), button);

    // The teammate switches: its use goes quietly.
    mate->currentWeapon = weapon(GameWeapon::kPlainWeapon, 1);
    world->updateAbilityUses();
    EXPECT_EQ(world->pendingAbilityUses.count(mate->unitNumber), 0u);
    EXPECT_EQ(world->pendingAbilityUses.count(me->unitNumber), 1u);
    EXPECT_TRUE(events.seen.empty());
    // The controlled character switches: the HUD hears it.
    me->currentWeapon = weapon(GameWeapon::kPlainWeapon, 1);
    world->updateAbilityUses();
    EXPECT_TRUE(world->pendingAbilityUses.empty());
    EXPECT_EQ(events.seen, std::vector<int>{Game3DEnvironment::kTargetingCancelled});
    EXPECT_EQ(world->selectedAbility, nullptr);
    EXPECT_EQ(GameWeaponButton::getGroup().getSelectedToggle(), nullptr);
    EXPECT_FALSE(world->targeting);
    EXPECT_EQ(ability->uses, 0);
    GameWeaponButton::getGroup().removeToggle(button);
    button->destroy(false);
}

TEST_F(TargetingTest, AUseThatFailsIsDroppedLikeASwitch) {
    characterWithAbility();
    world->executeAction(abilityAction(me->unitNumber, 0, 0, 0, 805));
    const Vector3 ahead = me->getForwardVector();
    world->pendingAbilityUses[me->unitNumber] = {ahead.x * 50.0f, 0.0f, ahead.z * 50.0f, 805.0f};
    ability->ready = false;
    events.seen.clear();
    world->updateAbilityUses();
    EXPECT_TRUE(world->pendingAbilityUses.empty());
    EXPECT_EQ(ability->uses, 0);
    EXPECT_EQ(events.seen, std::vector<int>{Game3DEnvironment::kTargetingCancelled});
}

TEST_F(TargetingTest, UsesThatChangeTheTableDuringTheWalkAreSafe) {
    characterWithAbility();
    Game3DModel* mate = fighter(1, 50.0f, 0.0f);
    Game3DModel* third = fighter(1, 80.0f, 0.0f);
    world->addPlayerCharacter(mate, 2);
    world->addPlayerCharacter(third, 3);
    ability->ready = false;
    TargetingWeapon* mateAbility = weapon(GameWeapon::kGroundPointAbility, 806);
    TargetingWeapon* thirdAbility = weapon(GameWeapon::kGroundPointAbility, 807);
    mate->currentWeapon = mateAbility;
    third->currentWeapon = thirdAbility;
    // The teammate's use makes it and the third player leave and queues
    // another use.
    mateAbility->onUse = [&] {
        world->removePlayerCharacter(mate->unitNumber);
        world->removePlayerCharacter(third->unitNumber);
        world->pendingAbilityUses[me->unitNumber] = {0, 0, 0, 805};
    };
    const Vector3 mateAhead = mate->getForwardVector();
    world->pendingAbilityUses[mate->unitNumber] = {50 + mateAhead.x * 50, 0, mateAhead.z * 50, 806};
    world->pendingAbilityUses[third->unitNumber] = {80, 0, 50, 807};
    world->updateAbilityUses();
    EXPECT_EQ(mateAbility->uses, 1);
    EXPECT_EQ(thirdAbility->uses, 0);
    EXPECT_EQ(world->pendingAbilityUses.count(third->unitNumber), 0u);
    EXPECT_EQ(world->pendingAbilityUses.count(mate->unitNumber), 0u);
    // The use queued during the walk waits for the next one.
    EXPECT_EQ(world->pendingAbilityUses.count(me->unitNumber), 1u);
}

TEST_F(TargetingTest, TheSelectedAbilitysEndIsAnnouncedOnce) {
    characterWithAbility();
    world->selectedAbility = ability;
    me->attackingWeapon = weapon(GameWeapon::kPlainWeapon, 1);
    me->dispatchEvent(Game3DModel::ATTACK_ENDED);
    EXPECT_EQ(world->selectedAbility, ability);
    me->attackingWeapon = ability;
    me->dispatchEvent(Game3DModel::ATTACK_ENDED);
    EXPECT_EQ(world->selectedAbility, nullptr);
    me->dispatchEvent(Game3DModel::ATTACK_ENDED);
    EXPECT_EQ(events.seen, std::vector<int>{Game3DEnvironment::kAbilityAttackEnded});
    me->attackingWeapon = nullptr;
}

// --- Aimed replays -------------------------------------------------------------------------

TEST(Game3DEnvironmentTargeting, AnAimedReplayIgnoresThisDevicesViewAndKeepsTheControlledCharacter) {
    test::FighterHarness h(9);
    auto* world = new AimingEnvironment();
    Game3DModel* me = h.spawn(1, -100.0f, 0.0f, "");
    world->setControlledCharacter(me);
    Game3DModel* mate = h.spawn(1, 0.0f, 0.0f, "");
    world->addPlayerCharacter(mate, 2);
    Game3DModel* enemy = h.spawn(2, 0.0f, -60.0f, "");
    for (Game3DModel* f : {me, mate, enemy}) {
        f->setPickBox(-3.0f, 0.0f, -3.0f, 3.0f, 10.0f, 3.0f);
        f->endStun();
        globalAnimator().finishAnimationsOf(f);
    }
    mate->retryHitWithWiderReach = 0;
    // Outside this device's view in this frame.
    world->visibleTargetsOnly = true;
    enemy->cullFrame = renderFrameNumber();
    enemy->culledThisFrame = 1;
    EXPECT_FALSE(world->pickAlongRay(nullptr, {enemy}, {0, 5, 40}, {0, 0, -1}, nullptr));

    auto* melee = new Game3DWeapon();
    melee->projectileRef = 1;
    melee->projectileType = 810;
    mate->addWeapon(melee, false);
    mate->attackEffect(melee);
    ASSERT_EQ(mate->pendingAimedAttacks.size(), 1u);
    // The peer's pose: at (0, 5, 40) looking along -z, at the enemy.
    mate->replayAimedAttack(0.0f, 5.0f, 40.0f, 0.0f, 0.0f);
    EXPECT_NE(std::find(h.lines().begin(), h.lines().end(), ">> hit test hit 1 models"), h.lines().end());
    EXPECT_EQ(world->controlledCharacter(), me);
    EXPECT_FALSE(me->isReleased());
    EXPECT_EQ(mate->playerNumber, 2);
    EXPECT_EQ(world->playerCharacters.size(), 2u);
    mate->removeWeapon(melee);
    melee->destroy(false);
    world->destroy();
}

}  // namespace
}  // namespace keld
