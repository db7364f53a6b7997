#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/core/object/Object.h"
#include "engine/core/os/Log.h"
#include "engine/data/Profile.h"
#include "engine/display/DisplayObject.h"
#include "engine/scene/Camera.h"
#include "engine/scene/model/Model.h"
#include "framework/battle/Game3DEnvironment.h"
#include "framework/profile/GamePlayer.h"
#include "framework/projectiles/GameProjectile.h"
#include "tests/support/FighterHarness.h"

namespace keld {
namespace {

// A world whose game side makes plain display objects (10 high, y scale 2)
// and records the ring scatters it is asked for.
class PropWorld : public Game3DEnvironment {
public:
    struct Scatter {
        float step, dx, dy, dz;
        int32_t ring, rings;
        float centre[3];
    };

    DisplayObject* createGroundPropObject(int32_t) override {
        ++made;
        if (onMake) onMake();
        if (!makeObjects) return nullptr;
        auto* o = new DisplayObject();
        o->height = 10.0f;
        o->setScale(1.0f, 2.0f, 1.0f);
        return o;
    }
    bool canPlaceGroundProp(float, float, float, int32_t) override { return placeable; }
    void scatterGroundProps(float step, float dx, float dy, float dz, int32_t ring, GroundPropData& kind,
                            int32_t rings) override {
        scatters.push_back({step, dx, dy, dz, ring, rings, {kind.centre[0], kind.centre[1], kind.centre[2]}});
        Game3DEnvironment::scatterGroundProps(step, dx, dy, dz, ring, kind, rings);
    }

    // The character stands at (x, y, z); the camera 20 behind it (+z), 5
    // up, looking along -z (yaw 180 looks back along +z).
    void standAt(float x, float y, float z, float yaw = 0.0f) {
        lastCharacterPosition[0] = x;
        lastCharacterPosition[1] = y;
        lastCharacterPosition[2] = z;
        Camera* cam = Layer3D::camera;
        cam->setPosition(x, y + 5.0f, z + 20.0f);
        cam->setRotation(0.0f, yaw, 0.0f);
        cam->updateMatrices();
        const Vector3 p = cam->getPosition();
        lastCameraPosition[0] = p.x;
        lastCameraPosition[1] = p.y;
        lastCameraPosition[2] = p.z;
    }
    std::vector<GroundPropObject>& props(size_t kind = 0) { return groundPropKinds.at(kind).props; }

    int made = 0;
    bool makeObjects = true;
    bool placeable = true;
    std::function<void()> onMake;
    std::vector<Scatter> scatters;
};

struct PropWorldOwner {
    PropWorldOwner() : world(new PropWorld()) {}
    ~PropWorldOwner() {
        world->destroy();
        deleteDeferredObjects();
    }
    PropWorld* operator->() const { return world; }
    PropWorld* world;
};

// A current player, with the "groundPropLevel" setting unless level < 0.
struct PropPlayer {
    explicit PropPlayer(int32_t level) {
        Profile::setSingleton(new GamePlayer());
        if (level >= 0) Profile::current()->addIntProperty("groundPropLevel", level);
    }
    ~PropPlayer() { Profile::setSingleton(nullptr); }
    void set(int32_t level) { Profile::current()->setIntProperty("groundPropLevel", level); }
};

float flatDistance(const float a[3], const float b[3]) {
    return std::hypot(a[0] - b[0], a[2] - b[2]);
}

std::map<int, int> propsPerRing(const std::vector<GroundPropObject>& props, const float centre[3], float step) {
    std::map<int, int> rings;
    for (const GroundPropObject& p : props) ++rings[int(std::floor(flatDistance(p.position, centre) / step)) + 1];
    return rings;
}

std::vector<std::string>* gPropLog = nullptr;
void propLogSink(const std::string& line) {
    if (gPropLog) gPropLog->push_back(line);
}

TEST(GroundProps, AFirstFillMakesEveryRingBeyondTheInnerDistanceFromTheLocalStreamOnly) {
    test::FighterHarness h(3);
    PropPlayer player(-1);
    PropWorldOwner w;
    w->addGroundPropKind(7, 1.0f, 100.0f, 30.0f);
    GroundPropData& k = w->groundPropKinds[0];
    EXPECT_EQ(k.cullRadius, 100.0f);
    k.cullRadius = 1.0f;
    w->standAt(500.0f, 0.0f, 500.0f);
    const int32_t syncDraws = syncRandomDrawCount();
    const int32_t localDraws = localRandomDrawCount();
    w->updateGroundProps();
    EXPECT_EQ(syncRandomDrawCount(), syncDraws);
    EXPECT_GT(localRandomDrawCount(), localDraws);

    ASSERT_EQ(w->scatters.size(), 20u);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(w->scatters[size_t(i)].ring, i + 1);
        EXPECT_EQ(w->scatters[size_t(i)].rings, 20);
        EXPECT_EQ(w->scatters[size_t(i)].step, 5.0f);
        EXPECT_EQ(w->scatters[size_t(i)].dx, 0.0f);
    }
    EXPECT_EQ(k.centre[0], 500.0f);
    const std::map<int, int> rings = propsPerRing(k.props, k.centre, 5.0f);
    for (int ring = 1; ring <= 20; ++ring) {
        EXPECT_EQ(rings.count(ring) != 0, ring >= 7) << "ring " << ring;
    }
    EXPECT_EQ(rings.rbegin()->first, 20);
    for (const GroundPropObject& p : k.props) EXPECT_EQ(p.position[1], 0.0f);
    // Props in front of the camera are shown; those behind it are not.
    int shown = 0;
    for (const GroundPropObject& p : k.props) {
        if (!p.object) continue;
        ++shown;
        EXPECT_EQ(p.object->parent, w.world);
        EXPECT_LT(p.position[2], 521.0f);
    }
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, int(k.props.size()) * 3 / 4);
    EXPECT_EQ(w->made, shown);
}

TEST(GroundProps, TheLevelSettingHalvesOrDropsTheDensity) {
    test::FighterHarness h(3);
    struct Case {
        int32_t level;  // -1: not set
        float density;
        int minimum, maximum;
    };
    // Per ring trunc(trunc(5 * q * R) * (0.25 + 0.75 * i / 20)), R in [0.8, 1.1):
    // q 0.5 always gives 2 before the share, 1 in rings 7-19 and 2 in ring 20.
    const Case cases[] = {
        {-1, 1.0f, 36, 46}, {2, 1.0f, 36, 46}, {5, 1.0f, 36, 46}, {1, 1.0f, 15, 15},
        {2, 0.5f, 15, 15},  {1, 0.0f, 0, 0},   {2, 0.0f, 0, 0},   {2, -3.0f, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "level " << c.level << " density " << c.density);
        PropPlayer player(c.level);
        PropWorldOwner w;
        w->makeObjects = false;
        w->addGroundPropKind(1, c.density, 100.0f, 30.0f);
        w->standAt(500.0f, 0.0f, 500.0f);
        w->updateGroundProps();
        const int count = int(w->props().size());
        EXPECT_GE(count, c.minimum);
        EXPECT_LE(count, c.maximum);
    }
}

TEST(GroundProps, LevelZeroRemovesEveryPropAtOnceAndKeepsThemRemoved) {
    test::FighterHarness h(3);
    PropPlayer player(2);
    PropWorldOwner w;
    w->addGroundPropKind(1, 1.0f, 100.0f, 30.0f);
    w->addGroundPropKind(2, 1.0f, 100.0f, 0.0f);
    w->standAt(500.0f, 0.0f, 500.0f);
    w->updateGroundProps();
    std::vector<DisplayObject*> objects;
    for (size_t k = 0; k < 2; ++k) {
        for (const GroundPropObject& p : w->props(k)) {
            if (p.object) objects.push_back(p.object);
        }
    }
    ASSERT_FALSE(objects.empty());
    player.set(0);
    w->updateGroundProps();
    for (DisplayObject* o : objects) EXPECT_TRUE(o->isReleased());
    deleteDeferredObjects();
    for (int frame = 0; frame < 3; ++frame) {
        w->standAt(500.0f + 20.0f * float(frame), 0.0f, 500.0f);
        w->updateGroundProps();
        EXPECT_TRUE(w->props(0).empty());
        EXPECT_TRUE(w->props(1).empty());
    }
    EXPECT_EQ(w->groundPropKinds[0].centre[0], 0.0f);
    player.set(1);
    w->updateGroundProps();
    EXPECT_FALSE(w->props(0).empty());
}

TEST(GroundProps, AStandingCharacterUnderAStillCameraCausesNoPropWork) {
    test::FighterHarness h(3);
    PropPlayer player(-1);
    PropWorldOwner w;
    w->addGroundPropKind(1, 1.0f, 100.0f, 30.0f);
    // On the ring grid (right after the fill) and off it (7 along x: one
    // step of 5 taken, 2 left over).
    for (float x : {500.0f, 507.0f}) {
        SCOPED_TRACE(x);
        w->standAt(x, 0.0f, 500.0f);
        w->updateGroundProps();
        std::vector<GroundPropObject>& props = w->props();
        GroundPropObject* shown = nullptr;
        for (GroundPropObject& p : props) {
            if (p.object) shown = &p;
        }
        ASSERT_NE(shown, nullptr);
        // Marks the pass would undo.
        shown->object->setCullMode(2, true);
        shown->object->setPivot(0.0f, 77.0f, 0.0f);
        const size_t records = props.size();
        const int made = w->made;
        const size_t scatters = w->scatters.size();
        const int32_t draws = localRandomDrawCount();
        w->updateGroundProps();
        EXPECT_EQ(shown->object->cullMode, 2);
        EXPECT_EQ(shown->object->pivotY, 77.0f);
        EXPECT_EQ(props.size(), records);
        EXPECT_EQ(w->made, made);
        EXPECT_EQ(w->scatters.size(), scatters);
        EXPECT_EQ(localRandomDrawCount(), draws);
        // The camera moving is work again.
        Camera* cam = w->Layer3D::camera;
        w->lastCameraPosition[0] += 1.0f;
        cam->setPosition(w->lastCameraPosition[0], w->lastCameraPosition[1], w->lastCameraPosition[2]);
        cam->updateMatrices();
        w->updateGroundProps();
        EXPECT_EQ(shown->object->cullMode, 1);
        EXPECT_NE(shown->object->pivotY, 77.0f);
    }
}

TEST(GroundProps, PropsLeavingTheViewArePooledOrDestroyed) {
    for (bool pool : {true, false}) {
        SCOPED_TRACE(pool);
        test::FighterHarness h(3);
        PropPlayer player(-1);
        PropWorldOwner w;
        w->poolGroundProps = pool;
        // No scattering: two props by hand, one ahead of the camera, one behind it.
        w->addGroundPropKind(1, 0.0f, 100.0f, 0.0f);
        w->groundPropKinds[0].cullRadius = 5.0f;
        w->props().emplace_back(500.0f, 0.0f, 450.0f);
        w->props().emplace_back(500.0f, 0.0f, 560.0f);
        w->standAt(500.0f, 0.0f, 500.0f);
        w->updateGroundProps();
        GroundPropObject& ahead = w->props()[0];
        GroundPropObject& behind = w->props()[1];
        ASSERT_NE(ahead.object, nullptr);
        EXPECT_EQ(behind.object, nullptr);
        DisplayObject* first = ahead.object;
        EXPECT_EQ(first->cullMode, 1);

        // Turned round (and moved a little, so the pass runs).
        w->standAt(500.0f, 0.0f, 500.1f, 180.0f);
        w->updateGroundProps();
        ASSERT_EQ(w->props().size(), 2u);
        if (pool) {
            // Hidden and given to the prop now in view.
            EXPECT_EQ(ahead.object, nullptr);
            EXPECT_EQ(behind.object, first);
            EXPECT_EQ(first->cullMode, 1);
            EXPECT_EQ(w->made, 1);
        } else {
            EXPECT_TRUE(first->isReleased());
            EXPECT_EQ(ahead.object, nullptr);
            ASSERT_NE(behind.object, nullptr);
            EXPECT_EQ(w->made, 2);
        }
        deleteDeferredObjects();

        // Back again: the first prop shows a pooled or a new object.
        w->standAt(500.0f, 0.0f, 500.0f);
        w->updateGroundProps();
        ASSERT_NE(ahead.object, nullptr);
        EXPECT_EQ(ahead.object->cullMode, 1);
        if (pool) {
            EXPECT_EQ(behind.object, first);
            EXPECT_EQ(first->cullMode, 2);
            EXPECT_EQ(w->made, 2);
        } else {
            EXPECT_EQ(behind.object, nullptr);
            EXPECT_EQ(w->made, 3);
        }
    }
}

TEST(GroundProps, PropsFadeBySinkingOrAlphaTowardsTheEdges) {
    test::FighterHarness h(3);
    struct Case {
        float distance, inner;
        float visibility;  // -1: out of the area
    };
    // Range 100: t 0.6 outside the inner distance, 0.3 inside it.
    const Case cases[] = {
        {50.0f, 0.0f, 1.0f},   // f 0.5
        {80.0f, 0.0f, 0.5f},   // f 0.8
        {110.0f, 0.0f, -1.0f}, // f 1.1
        {20.0f, 30.0f, 1.0f},  // f (30 - 20) / 70
        {2.0f, 30.0f, (1.0f - 28.0f / 70.0f) / 0.7f},
    };
    for (bool alpha : {false, true}) {
        for (bool pool : {true, false}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(::testing::Message() << "alpha " << alpha << " pool " << pool << " at " << c.distance);
                PropPlayer player(-1);
                PropWorldOwner w;
                w->alphaFadeProps = alpha;
                w->poolGroundProps = pool;
                w->addGroundPropKind(1, 0.0f, 100.0f, c.inner);
                // Far to the side, in view: each prop starts shown.
                w->props().emplace_back(500.0f, 0.0f, 400.0f);
                w->standAt(500.0f, 0.0f, 400.0f + c.distance);
                w->updateGroundProps();
                if (c.visibility < 0.0f) {
                    EXPECT_EQ(w->made, 0);
                    EXPECT_EQ(w->props().size(), pool ? 1u : 0u);
                    continue;
                }
                ASSERT_EQ(w->props().size(), 1u);
                DisplayObject* o = w->props()[0].object;
                ASSERT_NE(o, nullptr);
                EXPECT_EQ(o->cullMode, 1);
                if (alpha) {
                    EXPECT_NEAR(o->alpha, c.visibility, 1e-5f);
                    EXPECT_EQ(o->pivotY, 0.0f);
                } else {
                    EXPECT_NEAR(o->pivotY, (1.0f - c.visibility) * 10.0f * 2.0f, 1e-4f);
                    EXPECT_EQ(o->alpha, 1.0f);
                }
                // Walking out of the area hides or drops it.
                w->standAt(500.0f, 0.0f, 400.0f + 104.0f);
                w->updateGroundProps();
                if (pool) {
                    ASSERT_EQ(w->props().size(), 1u);
                    EXPECT_EQ(w->props()[0].object, o);
                    EXPECT_EQ(o->cullMode, 2);
                } else {
                    EXPECT_TRUE(w->props().empty());
                    EXPECT_TRUE(o->isReleased());
                }
            }
        }
    }
}

TEST(GroundProps, APropIsPutOnTheGroundOnceBeforeItIsFirstShown) {
    test::FighterHarness h(3);
    PropPlayer player(-1);
    PropWorldOwner w;
    w->worldModel = new Model("ground.rkm2");
    w->addChild(w->worldModel);
    GameProjectile::groundModel = w->worldModel;
    w->addGroundPropKind(1, 0.0f, 100.0f, 0.0f);
    w->props().emplace_back(30.0f, 40.0f, 10.0f);
    w->props().emplace_back(2000.0f, 40.0f, 10.0f);  // out of the area
    w->props().emplace_back(30.0f, 40.0f, 40.0f);
    w->props()[2].grounded = true;
    w->standAt(20.0f, 0.0f, 60.0f);
    w->updateGroundProps();
    const float ground = h.groundHeight(30.0f, 10.0f);
    EXPECT_TRUE(w->props()[0].grounded);
    EXPECT_EQ(w->props()[0].position[1], ground);
    EXPECT_EQ(w->props()[0].object->y, ground);
    EXPECT_FALSE(w->props()[1].grounded);
    EXPECT_EQ(w->props()[2].position[1], 40.0f);
    EXPECT_NE(ground, 40.0f);
}

TEST(GroundProps, ACharacterMovingTwelveMovesTheCentreTenAndScattersTwoOuterRingsAhead) {
    test::FighterHarness h(3);
    PropPlayer player(-1);
    PropWorldOwner w;
    w->makeObjects = false;
    w->addGroundPropKind(1, 1.0f, 100.0f, 30.0f);
    w->standAt(500.0f, 0.0f, 500.0f);
    w->updateGroundProps();
    const size_t before = w->props().size();
    w->scatters.clear();
    w->standAt(512.0f, 0.0f, 500.0f);
    w->updateGroundProps();
    const GroundPropData& k = w->groundPropKinds[0];
    EXPECT_EQ(k.centre[0], 510.0f);
    EXPECT_EQ(k.centre[2], 500.0f);
    ASSERT_EQ(w->scatters.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const PropWorld::Scatter& s = w->scatters[i];
        EXPECT_EQ(s.ring, 20);
        EXPECT_EQ(s.dx, 1.0f);
        EXPECT_EQ(s.dz, 0.0f);
        EXPECT_EQ(s.centre[0], 505.0f + 5.0f * float(i));
    }
    ASSERT_GT(w->props().size(), before);
    for (size_t i = before; i < w->props().size(); ++i) {
        const float* p = w->props()[i].position;
        // Ahead of the centre it was scattered round, within the area.
        EXPECT_GE(p[0], 505.0f - 1e-3f);
        EXPECT_LE(flatDistance(p, w->lastCharacterPosition), 100.0f);
        EXPECT_GE(flatDistance(p, k.centre), 90.0f - 1e-3f);
    }
}

TEST(GroundProps, RingsThatCouldNeverBeWalkedEnd) {
    test::FighterHarness h(3);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        float range;
        float toX;
        bool skipped;
    };
    const Case cases[] = {
        {"far jump", 100.0f, 1.0e6f, false}, {"very far jump", 100.0f, 3.0e37f, false},
        {"range 0", 0.0f, 512.0f, true},     {"negative range", -50.0f, 512.0f, true},
        {"infinite range", inf, 512.0f, true}, {"no range", nan, 512.0f, true},
        {"tiny range", 1e-44f, 512.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PropPlayer player(-1);
        PropWorldOwner w;
        w->makeObjects = false;
        w->addGroundPropKind(1, 1.0f, c.range, 30.0f);
        w->standAt(500.0f, 0.0f, 500.0f);
        w->updateGroundProps();
        const GroundPropData& k = w->groundPropKinds[0];
        if (c.skipped) {
            EXPECT_TRUE(w->scatters.empty());
            EXPECT_EQ(k.centre[0], 0.0f);
        }
        w->scatters.clear();
        w->standAt(c.toX, 0.0f, 500.0f);
        w->updateGroundProps();
        if (c.skipped) {
            EXPECT_TRUE(w->scatters.empty());
            EXPECT_TRUE(k.props.empty());
            continue;
        }
        // Caught up in one frame; scattered only within reach of the character.
        EXPECT_LT(std::fabs(c.toX - k.centre[0]), 5.0f * (1.0f + c.toX * 1e-6f));
        EXPECT_LE(w->scatters.size(), 22u);
        // Within float reach the last steps walk in, scattering the outer ring.
        if (c.toX < 1.0e7f) EXPECT_GE(w->scatters.size(), 19u);
        for (const PropWorld::Scatter& s : w->scatters) EXPECT_LE(std::fabs(c.toX - s.centre[0]), 100.0f * (1.0f + c.toX * 1e-6f));
    }
}

TEST(GroundProps, AKindHoldsAtMost4096PropsAndSaysSoOnce) {
    test::FighterHarness h(3);
    PropPlayer player(-1);
    std::vector<std::string> lines;
    gPropLog = &lines;
    setLogSink(propLogSink);
    {
        PropWorldOwner w;
        w->makeObjects = false;
        w->addGroundPropKind(9, 1.0e6f, 100.0f, 0.0f);
        w->addGroundPropKind(3, std::numeric_limits<float>::infinity(), 100.0f, 0.0f);
        w->addGroundPropKind(4, std::numeric_limits<float>::quiet_NaN(), 100.0f, 0.0f);
        for (int frame = 0; frame < 4; ++frame) {
            w->standAt(500.0f + 7.0f * float(frame), 0.0f, 500.0f);
            w->updateGroundProps();
        }
        EXPECT_EQ(w->props(0).size(), size_t(GroundPropData::kMaxProps));
        EXPECT_EQ(w->props(1).size(), size_t(GroundPropData::kMaxProps));
        EXPECT_TRUE(w->props(2).empty());
    }
    setLogSink(nullptr);
    gPropLog = nullptr;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("kind 9"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("kind 3"), std::string::npos) << lines[1];
}

TEST(GroundProps, KindsAreRemovedClearedAndReset) {
    test::FighterHarness h(3);
    PropPlayer player(-1);
    PropWorldOwner w;
    w->addGroundPropKind(3, 1.0f, 100.0f, 30.0f);
    w->addGroundPropKind(4, 1.0f, 100.0f, 30.0f);
    w->addGroundPropKind(3, 0.5f, 100.0f, 30.0f);
    w->standAt(500.0f, 0.0f, 500.0f);
    w->updateGroundProps();
    auto objectsOf = [&](size_t k) {
        std::vector<DisplayObject*> out;
        for (const GroundPropObject& p : w->props(k)) {
            if (p.object) out.push_back(p.object);
        }
        return out;
    };
    const std::vector<DisplayObject*> threes = objectsOf(0), fours = objectsOf(1), moreThrees = objectsOf(2);
    ASSERT_FALSE(threes.empty());
    ASSERT_FALSE(fours.empty());
    ASSERT_FALSE(moreThrees.empty());

    // A copy shares the objects; dropping it leaves them alone.
    {
        GroundPropData copy = w->groundPropKinds[1];
        EXPECT_EQ(copy.props.size(), w->props(1).size());
        EXPECT_EQ(copy.props[0].object, w->props(1)[0].object);
    }
    for (DisplayObject* o : fours) EXPECT_FALSE(o->isReleased());

    w->removeGroundPropKind(3);
    ASSERT_EQ(w->groundPropKinds.size(), 1u);
    EXPECT_EQ(w->groundPropKinds[0].kind, 4);
    for (DisplayObject* o : threes) EXPECT_TRUE(o->isReleased());
    for (DisplayObject* o : moreThrees) EXPECT_TRUE(o->isReleased());
    deleteDeferredObjects();

    // Without destroy: shown again, rings made anew over the kept records.
    fours[0]->setCullMode(2, true);
    const size_t records = w->props(0).size();
    w->resetGroundProps(false);
    EXPECT_EQ(fours[0]->cullMode, 1);
    EXPECT_EQ(w->groundPropKinds[0].centre[0], 0.0f);
    EXPECT_EQ(w->props(0).size(), records);
    w->updateGroundProps();
    EXPECT_GT(w->props(0).size(), records);

    w->resetGroundProps(true);
    EXPECT_TRUE(w->props(0).empty());
    for (DisplayObject* o : fours) EXPECT_TRUE(o->isReleased());
    deleteDeferredObjects();

    w->updateGroundProps();
    const std::vector<DisplayObject*> kept = objectsOf(0);
    ASSERT_FALSE(kept.empty());
    w->clearGroundProps();
    EXPECT_TRUE(w->groundPropKinds.empty());
    for (DisplayObject* o : kept) {
        EXPECT_FALSE(o->isReleased());
        EXPECT_EQ(o->parent, w.world);
    }
}

TEST(GroundProps, TheBaseAloneKeepsRecordsButShowsNothing) {
    test::FighterHarness h(3);
    PropPlayer player(-1);
    auto* w = new Game3DEnvironment();
    const int children = w->getNumChildren();
    w->addGroundPropKind(1, 1.0f, 100.0f, 30.0f);
    w->lastCharacterPosition[0] = 500.0f;
    w->lastCharacterPosition[2] = 500.0f;
    w->updateGroundProps();
    EXPECT_FALSE(w->groundPropKinds[0].props.empty());
    for (const GroundPropObject& p : w->groundPropKinds[0].props) EXPECT_EQ(p.object, nullptr);
    EXPECT_EQ(w->getNumChildren(), children);
    w->destroy();
}

TEST(GroundProps, TheWorldsUpdateRecordsWhereTheCharacterAndCameraAre) {
    test::FighterHarness h(3);
    PropPlayer player(-1);
    PropWorldOwner w;
    Game3DModel* me = h.spawn(1, 60.0f, 40.0f);
    w->setControlledCharacter(me);
    w->Layer3D::camera->setPosition(60.0f, 80.0f, 240.0f);
    w->Layer3D::camera->updateMatrices();
    w->addGroundPropKind(1, 1.0f, 100.0f, 30.0f);
    w->update();
    EXPECT_EQ(w->lastCharacterPosition[0], me->x);
    EXPECT_EQ(w->lastCharacterPosition[1], me->y);
    EXPECT_EQ(w->lastCharacterPosition[2], me->z);
    EXPECT_EQ(w->lastCameraPosition[1], 80.0f);
    EXPECT_EQ(w->groundPropKinds[0].centre[0], me->x);
    EXPECT_FALSE(w->props().empty());
}

TEST(GroundProps, TheGamesHooksMayChangeTheKindsDuringAPass) {
    test::FighterHarness h(3);
    PropPlayer player(-1);
    PropWorldOwner w;
    w->addGroundPropKind(1, 1.0f, 100.0f, 30.0f);
    w->addGroundPropKind(2, 1.0f, 100.0f, 30.0f);
    PropWorld* world = w.world;
    bool changed = false;
    w->onMake = [world, &changed] {
        if (changed) return;
        changed = true;
        world->clearGroundProps();
        world->addGroundPropKind(5, 1.0f, 100.0f, 30.0f);
    };
    w->standAt(500.0f, 0.0f, 500.0f);
    w->updateGroundProps();
    ASSERT_EQ(w->groundPropKinds.size(), 1u);
    EXPECT_EQ(w->groundPropKinds[0].kind, 5);
    w->updateGroundProps();
    EXPECT_FALSE(w->props().empty());
}

}  // namespace
}  // namespace keld
