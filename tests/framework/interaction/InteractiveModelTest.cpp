#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/animation/DelayObject.h"
#include "engine/core/object/Object.h"
#include "engine/core/os/FrameClock.h"
#include "engine/data/DataCollection.h"
#include "engine/display/DisplayObject.h"
#include "framework/interaction/Game3DInteractiveModel.h"
#include "tests/support/FighterHarness.h"

namespace keld {
namespace {

// Keeps what the hooks were told.
class InteractionProbe : public Game3DInteractiveModel {
public:
    InteractionProbe() : Game3DInteractiveModel(std::string(), 0) {}
    void onInteract() override { ++interacts; }
    void onModelInside(Game3DModel* f, bool newly) override { inside.emplace_back(f->unitNumber, newly); }
    void onActivated() override {
        ++activations;
        deadWhenActivated = dead != 0;
    }
    void onDeactivated() override {
        ++deactivations;
        inputWhenDeactivated = isInputEnabled();
    }
    int interacts = 0;
    int activations = 0;
    int deactivations = 0;
    bool deadWhenActivated = false;
    bool inputWhenDeactivated = false;
    std::vector<std::pair<int32_t, bool>> inside;
};

class InteractiveModelTest : public ::testing::Test {
protected:
    void TearDown() override {
        EXPECT_EQ(Game3DInteractiveModel::currentInteractive, nullptr);
        EXPECT_TRUE(Game3DInteractiveModel::otherInteractives.empty());
    }
    InteractionProbe* model(float x, float z) {
        auto* m = h.place(new InteractionProbe(), Game3DModel::NO_TEAM, x, z);
        m->endStun();
        return m;
    }
    Game3DModel* fighter(float x, float z) {
        Game3DModel* f = h.spawn(1, x, z, "");
        f->radius = 0.0f;
        fighters.add(f);
        return f;
    }
    // One scan update of the model: its counter on a multiple of the period.
    void scan(Game3DInteractiveModel* m) {
        m->updateCount = 0;
        m->updateInteraction();
    }
    test::FighterHarness h{3};
    DataCollection fighters;
};

TEST_F(InteractiveModelTest, ConstructionSetsItsOwnDefaults) {
    InteractionProbe* m = model(0, 0);
    EXPECT_EQ(m->getClassName(), "Game3DInteractiveModel");
    EXPECT_EQ(m->syncStatsEachUpdate, 0);
    EXPECT_TRUE(m->isInputEnabled());
    EXPECT_EQ(m->width, 0.0f);
    EXPECT_EQ(m->depthSize, 0.0f);
    EXPECT_FLOAT_EQ(m->scanInterval, 0.25f);
    EXPECT_FALSE(m->active);
}

TEST_F(InteractiveModelTest, RadiusZeroUsesTheFootprintEdgesIncluded) {
    struct Case {
        float x, z;
        bool inside;
    };
    for (const Case c : {Case{19, 9, true}, Case{21, 0, false}, Case{20, 10, true}, Case{-20, -10, true},
                         Case{0, 10.5f, false}, Case{-20.5f, 0, false}}) {
        InteractionProbe* m = model(0, 0);
        m->width = 40.0f;
        m->depthSize = 20.0f;
        DataCollection one;
        Game3DModel* f = fighter(c.x, c.z);
        one.add(f);
        m->setCollectionTrigger(&one, false, 0.0f, 0.25f);
        scan(m);
        EXPECT_EQ(m->active, c.inside) << c.x << ", " << c.z;
        m->destroy();
        f->destroy();
    }
}

TEST_F(InteractiveModelTest, RadiusUsesTheGapBetweenBodies) {
    InteractionProbe* m = model(0, 0);
    Game3DModel* f = fighter(50, 0);
    m->setCollectionTrigger(&fighters, false, 40.0f, 0.25f);
    scan(m);
    EXPECT_FALSE(m->active);
    f->radius = 10.0f;  // gap 40
    scan(m);
    EXPECT_TRUE(m->active);
    EXPECT_EQ(m->interactor.get(), f);
    ASSERT_EQ(m->inside.size(), 1u);
    EXPECT_EQ(m->inside[0], std::make_pair(f->unitNumber, true));
}

TEST_F(InteractiveModelTest, PointTriggerPerAxisOrByDistance) {
    struct Case {
        bool perAxis;
        float x, y, z;
        bool active;
    };
    for (const Case c : {Case{true, 50, 10, 3, true}, Case{false, 50, 10, 3, false}, Case{true, 50, 10, 6, false},
                         Case{false, 97, 0, 4, true}, Case{false, 97, 0, 4.1f, false}}) {
        InteractionProbe* m = model(0, 0);
        m->setPointTrigger(c.perAxis, 5.0f, 100.0f, 0.0f, 0.0f);
        m->setPosition(c.x, c.y, c.z);
        m->updateInteraction();
        EXPECT_EQ(m->active, c.active) << c.perAxis << " " << c.x << " " << c.z;
        EXPECT_TRUE(m->pointTrigger);
        m->destroy();
    }
}

TEST_F(InteractiveModelTest, NothingIsScannedOutOfTheWorldOrWithInputOff) {
    InteractionProbe* m = model(0, 0);
    fighter(0, 0);
    m->setCollectionTrigger(&fighters, false, 10.0f, 0.0f);
    m->Game3DModel::setInputEnabled(false);
    scan(m);
    EXPECT_FALSE(m->active);
    m->Game3DModel::setInputEnabled(true);
    h.world().removeChild(m);
    scan(m);
    EXPECT_FALSE(m->active);
    h.world().addChild(m);
    scan(m);
    EXPECT_TRUE(m->active);
}

TEST_F(InteractiveModelTest, ActivateTwiceAndDelayedDeactivation) {
    InteractionProbe* m = model(0, 0);
    EXPECT_TRUE(m->activate(0.0f));
    EXPECT_FALSE(m->activate(0.0f));
    EXPECT_EQ(m->activations, 1);
    EXPECT_FALSE(m->deactivate(2.0f));
    EXPECT_TRUE(m->active);
    globalDelayObject().advance(1.9f);
    EXPECT_TRUE(m->active);
    globalDelayObject().advance(0.2f);
    EXPECT_FALSE(m->active);
    EXPECT_EQ(m->deactivations, 1);
    EXPECT_FALSE(m->deactivate(0.0f));
    EXPECT_EQ(m->deactivations, 1);
}

TEST_F(InteractiveModelTest, ActivationDelayExpiresOrRemoves) {
    InteractionProbe* m = model(0, 0);
    EXPECT_TRUE(m->activate(3.0f));
    EXPECT_FLOAT_EQ(m->activationDelay, 3.0f);
    globalDelayObject().advance(2.9f);
    EXPECT_TRUE(m->active);
    globalDelayObject().advance(0.2f);
    EXPECT_FALSE(m->active);

    InteractionProbe* once = model(0, 0);
    once->destroyOnActivate = true;
    once->activate(0.0f);
    EXPECT_TRUE(once->isReleased());

    InteractionProbe* later = model(0, 0);
    later->destroyOnActivate = true;
    later->activate(1.0f);
    EXPECT_FALSE(later->isReleased());
    globalDelayObject().advance(1.1f);
    EXPECT_TRUE(later->isReleased());

    InteractionProbe* leaves = model(0, 0);
    leaves->destroyOnDeactivate = true;
    leaves->activate(0.0f);
    leaves->deactivate(0.0f);
    EXPECT_TRUE(leaves->isReleased());
}

TEST_F(InteractiveModelTest, ActivateAfterSchedulesAndZeroOnlyCancels) {
    InteractionProbe* m = model(0, 0);
    EXPECT_FALSE(m->getInteractionState(1));
    m->activateAfter(3.0f);
    EXPECT_TRUE(m->getInteractionState(1));
    m->activateAfter(0.0f);
    EXPECT_FALSE(m->getInteractionState(1));
    globalDelayObject().advance(5.0f);
    EXPECT_FALSE(m->active);

    m->activateAfter(1.0f);
    m->activateAfter(2.0f);  // the first is cancelled
    globalDelayObject().advance(1.5f);
    EXPECT_FALSE(m->active);
    globalDelayObject().advance(0.6f);
    EXPECT_TRUE(m->active);
    EXPECT_EQ(m->activations, 1);
}

TEST_F(InteractiveModelTest, InteractionStateKinds) {
    InteractionProbe* m = model(0, 0);
    m->setPointTrigger(false, 1.0f, 0.0f, 0.0f, 0.0f);
    m->setActivateOnDeath();
    struct Case {
        int32_t kind;
        bool expected;
    };
    for (const Case c : {Case{0, true}, Case{1, false}, Case{2, true}, Case{3, false}, Case{7, false},
                         Case{-1, false}}) {
        EXPECT_EQ(m->getInteractionState(c.kind), c.expected) << c.kind;
    }
    m->setCollectionTrigger(&fighters, false, 5.0f, 0.25f);
    EXPECT_TRUE(m->getInteractionState(3));
}

TEST_F(InteractiveModelTest, ScanPeriodFollowsTheFrameRateAndHoldsBadIntervals) {
    InteractionProbe* m = model(0, 0);
    struct Case {
        float interval;
        int32_t period;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const Case c : {Case{0.25f, 7}, Case{0.0f, 0}, Case{0.01f, 0}, Case{-3.0f, 0}, Case{nan, 0},
                         Case{1e30f, 108000}, Case{inf, 108000}, Case{-inf, 0}, Case{3600.0f, 108000}}) {
        m->scanInterval = c.interval;
        EXPECT_EQ(m->scanPeriod(), c.period) << c.interval;
    }
}

TEST_F(InteractiveModelTest, ScansEverySeventhUpdateOfTheFighterAtThirtyFrames) {
    InteractionProbe* m = model(0, 0);
    fighter(0, 0);
    m->continuous = true;
    m->setCollectionTrigger(&fighters, false, 10.0f, 0.25f);
    std::vector<int32_t> scannedAt;
    for (int i = 0; i < 22; ++i) {
        const size_t before = m->inside.size();
        const int32_t count = m->updateCount;
        m->update();
        if (m->inside.size() != before) scannedAt.push_back(count);
    }
    EXPECT_EQ(scannedAt, (std::vector<int32_t>{0, 7, 14, 21}));
}

TEST_F(InteractiveModelTest, ContinuousReportsEveryFighterInUnitOrder) {
    InteractionProbe* m = model(0, 0);
    Game3DModel* a = fighter(0, 0);
    Game3DModel* b = fighter(5, 0);
    DataCollection reversed;
    reversed.add(b);
    reversed.add(a);
    m->continuous = true;
    m->setCollectionTrigger(&reversed, false, 10.0f, 0.25f);
    scan(m);
    scan(m);
    const std::vector<std::pair<int32_t, bool>> expected = {
        {a->unitNumber, true}, {b->unitNumber, true}, {a->unitNumber, false}, {b->unitNumber, false}};
    EXPECT_EQ(m->inside, expected);
    EXPECT_EQ(m->insideIds, (std::vector<int32_t>{a->unitNumber, b->unitNumber}));
    b->setPosition(100, b->y, 0);
    scan(m);
    EXPECT_EQ(m->insideIds, (std::vector<int32_t>{a->unitNumber}));
    EXPECT_FALSE(m->active);  // continuous models report, they do not activate
}

TEST_F(InteractiveModelTest, MembersJoiningOrLeavingBetweenScansAreSeen) {
    InteractionProbe* m = model(0, 0);
    m->continuous = true;
    DataCollection group;
    Game3DModel* a = fighter(0, 0);
    group.add(a);
    m->setCollectionTrigger(&group, false, 10.0f, 0.25f);
    scan(m);
    Game3DModel* b = fighter(3, 0);
    group.add(b);
    scan(m);
    EXPECT_EQ(m->insideIds, (std::vector<int32_t>{a->unitNumber, b->unitNumber}));
    delete a;
    scan(m);
    EXPECT_EQ(m->insideIds, (std::vector<int32_t>{b->unitNumber}));
    DataCollection other;
    m->setCollectionTrigger(&other, false, 10.0f, 0.25f);
    scan(m);
    EXPECT_TRUE(m->insideIds.empty());
}

TEST_F(InteractiveModelTest, DeadFightersAndTheModelItselfNeverCount) {
    InteractionProbe* m = model(0, 0);
    Game3DModel* f = fighter(0, 0);
    f->removeAfterDeath = 0;
    f->die();
    fighters.add(m);
    m->setCollectionTrigger(&fighters, false, 10.0f, 0.25f);
    scan(m);
    EXPECT_FALSE(m->active);
}

TEST_F(InteractiveModelTest, StaysActiveWhileItsInteractorIsInside) {
    InteractionProbe* m = model(0, 0);
    Game3DModel* a = fighter(0, 0);
    Game3DModel* b = fighter(2, 0);
    m->setCollectionTrigger(&fighters, true, 10.0f, 0.25f);
    scan(m);
    EXPECT_EQ(m->interactor.get(), a);
    a->setPosition(100, a->y, 0);  // b stays, but only the interactor is scanned
    scan(m);
    EXPECT_FALSE(m->active);
    EXPECT_EQ(m->interactor.get(), nullptr);
    scan(m);
    EXPECT_TRUE(m->active);
    EXPECT_EQ(m->interactor.get(), b);
    b->destroy();
    EXPECT_EQ(m->interactor.get(), nullptr);
    scan(m);
    EXPECT_FALSE(m->active);
}

TEST_F(InteractiveModelTest, SegmentTriggerOnTheGroundPlane) {
    struct Case {
        float x, z;
        bool inside;
    };
    for (const Case c : {Case{50, 4, true}, Case{50, -5, true}, Case{50, 6, false}, Case{-1, 0, false},
                         Case{100, 0, true}}) {
        InteractionProbe* m = model(-150, -150);
        Game3DModel* f = fighter(c.x, c.z);
        DataCollection one;
        one.add(f);
        m->setSegmentTrigger(&one, 0, 0, 0, 100, 0, 0, 5.0f, 0.25f);
        scan(m);
        EXPECT_EQ(m->active, c.inside) << c.x << ", " << c.z;
        m->destroy();
        f->destroy();
    }
}

TEST_F(InteractiveModelTest, AnchoredSegmentFollowsItsAnchorsAndGoesWithOne) {
    InteractionProbe* m = model(-150, -150);
    auto* start = new DisplayObject();
    auto* end = new DisplayObject();
    h.world().addChild(start);
    h.world().addChild(end);
    start->setPosition(0, 0, 50);
    end->setPosition(100, 0, 50);
    Game3DModel* f = fighter(50, 52);
    m->setAnchoredSegmentTrigger(start, end, &fighters, true, 0, 0, 0, 0, 0, 0, 5.0f, 0.25f);
    scan(m);
    EXPECT_TRUE(m->active);
    EXPECT_EQ(m->interactor.get(), f);
    delete end;
    EXPECT_EQ(m->segmentEndAnchor, nullptr);
    EXPECT_FALSE(m->isReleased());
    m->update();
    EXPECT_TRUE(m->isReleased());
}

TEST_F(InteractiveModelTest, ExclusiveModelsChooseTheNearerInteractor) {
    InteractionProbe* far = model(-100, 0);
    InteractionProbe* near = model(100, 0);
    Game3DModel* a = fighter(-70, 0);  // 30 from far
    Game3DModel* b = fighter(90, 0);   // 10 from near
    for (InteractionProbe* m : {far, near}) {
        m->exclusive = true;
        m->setCollectionTrigger(&fighters, false, 50.0f, 0.25f);
    }
    scan(far);
    scan(near);
    EXPECT_TRUE(far->scanWhileActive);
    EXPECT_EQ(far->interactor.get(), a);
    EXPECT_EQ(near->interactor.get(), b);
    EXPECT_EQ(Game3DInteractiveModel::currentInteractive, far);
    EXPECT_EQ(Game3DInteractiveModel::otherInteractives, std::vector<Game3DInteractiveModel*>{near});
    EXPECT_TRUE(Game3DInteractiveModel::hasCurrentInteractive());

    Game3DInteractiveModel::interactWithCurrent();
    EXPECT_EQ(near->interacts, 1);
    EXPECT_EQ(far->interacts, 0);
    EXPECT_EQ(Game3DInteractiveModel::currentInteractive, near);
    EXPECT_EQ(Game3DInteractiveModel::otherInteractives, std::vector<Game3DInteractiveModel*>{far});

    near->deactivate(0.0f);
    EXPECT_EQ(Game3DInteractiveModel::currentInteractive, far);
    EXPECT_TRUE(Game3DInteractiveModel::otherInteractives.empty());
    far->destroy();
    EXPECT_FALSE(Game3DInteractiveModel::hasCurrentInteractive());
}

TEST_F(InteractiveModelTest, AnEntryWithoutInteractorKeepsTheCurrentOne) {
    InteractionProbe* first = model(0, 0);
    InteractionProbe* second = model(50, 0);
    first->exclusive = second->exclusive = true;
    first->activate(0.0f);
    second->activate(0.0f);
    Game3DInteractiveModel::interactWithCurrent();
    EXPECT_EQ(first->interacts, 1);
    EXPECT_EQ(Game3DInteractiveModel::currentInteractive, first);
    delete first;  // the destructor leaves the choice
    EXPECT_EQ(Game3DInteractiveModel::currentInteractive, second);
    second->deactivate(0.0f);
    Game3DInteractiveModel::interactWithCurrent();
    EXPECT_EQ(second->interacts, 0);
}

TEST_F(InteractiveModelTest, ActivateOnDeathAfterTheFighterDies) {
    InteractionProbe* m = model(0, 0);
    m->removeAfterDeath = 0;
    m->setActivateOnDeath();
    m->die();
    EXPECT_TRUE(m->active);
    EXPECT_TRUE(m->deadWhenActivated);
    InteractionProbe* plain = model(0, 0);
    plain->removeAfterDeath = 0;
    plain->die();
    EXPECT_FALSE(plain->active);
}

TEST_F(InteractiveModelTest, TurningInputOffDeactivatesFirst) {
    InteractionProbe* m = model(0, 0);
    m->activate(0.0f);
    m->setInputEnabled(false);
    EXPECT_FALSE(m->active);
    EXPECT_FALSE(m->isInputEnabled());
    EXPECT_EQ(m->deactivations, 1);
    EXPECT_TRUE(m->inputWhenDeactivated);
    m->setInputEnabled(false);  // unchanged: nothing
    m->setInputEnabled(true);
    EXPECT_TRUE(m->isInputEnabled());
    EXPECT_EQ(m->deactivations, 1);
}

TEST_F(InteractiveModelTest, ActivationSoundNeedsNoSoundSystem) {
    InteractionProbe* m = model(0, 0);
    m->activationSound = "missing.wav";
    EXPECT_TRUE(m->activate(0.0f));
}

}  // namespace
}  // namespace keld
