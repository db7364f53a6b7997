// Update groups, the queue of pending moves, the global pause and time scale
// of the behaviour registry, with behaviours that record their updates.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/core/animation/AnimationTemplated.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/data/DataCollection.h"
#include "framework/behaviour/GameBehavior.h"
#include "framework/behaviour/GameBehaviorRegistry.h"
#include "support/FrameworkTestSupport.h"

namespace keld {
namespace {

using test::SimStepper;

std::vector<int32_t> trace;  // typeIds of the updated behaviours, in order

struct Recorder : GameBehavior<EventDispatcher> {
    explicit Recorder(int32_t id) { typeId = id; }
    void update() override {
        trace.push_back(typeId);
        if (onUpdate) onUpdate();
    }
    void onCall() { ++calls; }
    std::function<void()> onUpdate;
    int calls = 0;
    float value = 0.0f;
};

struct ModelRecorder : GameBehavior<Model> {
    void onCall() { ++calls; }
    int calls = 0;
    float value = 0.0f;
};

int entriesIn(int32_t group, const IGameBehavior* b) {
    const auto* list = GameBehaviorRegistry::groupList(group);
    return list ? int(std::count(list->begin(), list->end(), b)) : 0;
}

int queued(const IGameBehavior* b) {
    const auto& q = GameBehaviorRegistry::pendingMoves();
    return int(std::count(q.begin(), q.end(), b));
}

// Every entry anywhere in the group table.
int entriesAnywhere(const IGameBehavior* b) {
    int n = 0;
    for (int32_t g : {-4, 3, 5, 7, 9000, 2500, 3000}) n += entriesIn(g, b);
    return n;
}

class GameBehaviorTest : public ::testing::Test {
protected:
    void SetUp() override { trace.clear(); }
    // A pass whose trace is returned alone.
    std::vector<int32_t> pass() {
        trace.clear();
        GameBehaviorRegistry::updateAll();
        return trace;
    }
    SimStepper sim;
};

using Ids = std::vector<int32_t>;

TEST_F(GameBehaviorTest, JoiningAGroupWaitsForThePassAfterTheQueueIsApplied) {
    Recorder a(1);
    EXPECT_EQ(pass(), Ids{});
    a.setUpdateGroup(5);
    EXPECT_EQ(pass(), Ids{});  // applied at the end of this pass
    EXPECT_EQ(pass(), Ids{1});
    EXPECT_EQ(a.currentGroup, 5);
}

TEST_F(GameBehaviorTest, QueueRules) {
    Recorder a(1);
    a.setUpdateGroup(5);
    a.setUpdateGroup(5);
    EXPECT_EQ(queued(&a), 1);
    GameBehaviorRegistry::applyPendingGroupMoves();

    Recorder b(2);
    b.setUpdateGroup(3);
    GameBehaviorRegistry::applyPendingGroupMoves();
    b.setUpdateGroup(7);
    b.setUpdateGroup(3);  // the current group: ignored, the move stays
    EXPECT_EQ(b.requestedGroup, 7);
    EXPECT_EQ(queued(&b), 1);
    GameBehaviorRegistry::applyPendingGroupMoves();
    EXPECT_EQ(b.currentGroup, 7);

    // A new move to a group above 0 replaces the queued one, so the
    // behaviour joins after those queued in between.
    Recorder x(10), y(11);
    x.setUpdateGroup(5);
    y.setUpdateGroup(8);
    x.setUpdateGroup(8);
    EXPECT_EQ(queued(&x), 1);
    GameBehaviorRegistry::applyPendingGroupMoves();
    EXPECT_EQ(*GameBehaviorRegistry::groupList(8), (std::vector<IGameBehavior*>{&y, &x}));
    x.stopUpdating();
    y.stopUpdating();
    GameBehaviorRegistry::applyPendingGroupMoves();

    Recorder c(3);  // in no list: the move is cancelled
    c.setUpdateGroup(7);
    c.stopUpdating();
    EXPECT_EQ(pass(), Ids({1, 2}));
    EXPECT_EQ(c.currentGroup, 0);
    EXPECT_EQ(c.requestedGroup, 0);
    EXPECT_EQ(queued(&c), 0);
    EXPECT_EQ(entriesAnywhere(&c), 0);
}

TEST_F(GameBehaviorTest, StopUpdatingLeavesAfterThePass) {
    Recorder a(1);
    a.setUpdateGroup(3);
    GameBehaviorRegistry::applyPendingGroupMoves();
    a.stopUpdating();
    EXPECT_EQ(pass(), Ids{1});
    EXPECT_EQ(pass(), Ids{});
    EXPECT_EQ(a.currentGroup, 0);
    EXPECT_EQ(entriesIn(3, &a), 0);
}

TEST_F(GameBehaviorTest, AGroupBelowOneMayStandTwiceInTheQueueAndIsAppliedOnce) {
    Recorder first(1);
    first.setUpdateGroup(1);
    Recorder a(2);
    a.setUpdateGroup(3);
    GameBehaviorRegistry::applyPendingGroupMoves();
    a.setUpdateGroup(5);
    a.setUpdateGroup(-4);
    EXPECT_EQ(queued(&a), 2);
    pass();
    EXPECT_EQ(entriesIn(-4, &a), 1);
    EXPECT_EQ(entriesIn(5, &a), 0);
    EXPECT_EQ(entriesIn(3, &a), 0);
    EXPECT_EQ(pass(), Ids({2, 1}));  // -4 walks before 1
}

TEST_F(GameBehaviorTest, GroupsWalkInAscendingIdThenJoinOrder) {
    std::vector<std::unique_ptr<Recorder>> all;
    for (int i = 0; i < 3; ++i) all.push_back(std::make_unique<Recorder>(30 + i));
    for (int i = 0; i < 3; ++i) all.push_back(std::make_unique<Recorder>(25 + i));
    for (int i = 0; i < 3; ++i) all[size_t(i)]->setUpdateGroup(3000);
    GameBehaviorRegistry::applyPendingGroupMoves();
    for (int i = 3; i < 6; ++i) all[size_t(i)]->setUpdateGroup(2500);
    GameBehaviorRegistry::applyPendingGroupMoves();
    EXPECT_EQ(pass(), Ids({25, 26, 27, 30, 31, 32}));
    EXPECT_EQ(GameBehaviorRegistry::updateCount(), 1);
}

TEST_F(GameBehaviorTest, MovesAskedDuringTheWalkWaitForItsEnd) {
    Recorder a(1), b(2);
    a.setUpdateGroup(3);
    b.setUpdateGroup(5);
    GameBehaviorRegistry::applyPendingGroupMoves();
    a.onUpdate = [&] {
        a.setUpdateGroup(9000);
        b.setUpdateGroup(9000);
    };
    EXPECT_EQ(pass(), Ids({1, 2}));
    a.onUpdate = nullptr;
    EXPECT_EQ(a.currentGroup, 9000);
    EXPECT_EQ(b.currentGroup, 9000);
    EXPECT_EQ(pass(), Ids({1, 2}));
}

TEST_F(GameBehaviorTest, GlobalPauseSkipsUpdatesButAppliesMoves) {
    Recorder a(1), b(2);
    a.setUpdateGroup(3);
    GameBehaviorRegistry::applyPendingGroupMoves();
    GameBehaviorRegistry::pauseAll();
    b.setUpdateGroup(3);
    const int32_t count = GameBehaviorRegistry::updateCount();
    EXPECT_EQ(pass(), Ids{});
    EXPECT_EQ(GameBehaviorRegistry::updateCount(), count);
    EXPECT_EQ(b.currentGroup, 3);
    GameBehaviorRegistry::resumeAll();
    EXPECT_EQ(pass(), Ids({1, 2}));
    EXPECT_EQ(GameBehaviorRegistry::updateCount(), count + 1);
}

TEST_F(GameBehaviorTest, NestedPauseIsTheCallersToCount) {
    Recorder a(1);
    a.enableGlobalPause();
    a.pause();  // paused by itself before the global pause
    GameBehaviorRegistry::pauseAll();
    GameBehaviorRegistry::pauseAll();
    GameBehaviorRegistry::resumeAll();
    EXPECT_FALSE(GameBehaviorRegistry::isGlobalPaused());
    EXPECT_EQ(a.paused, 0);
}

TEST_F(GameBehaviorTest, GlobalPauseStopsTheTimersOfPausableBehavioursOnly) {
    Recorder pausable(1), other(2);
    pausable.enableGlobalPause();
    pausable.setUpdateGroup(3);
    other.setUpdateGroup(3);
    delayCall(SpecificFunctor(&pausable, &Recorder::onCall), nullptr, 1.0f);
    delayCall(SpecificFunctor(&other, &Recorder::onCall), nullptr, 1.0f);
    sim.frames(1);
    GameBehaviorRegistry::pauseAll();
    trace.clear();
    sim.seconds(2.0f);
    EXPECT_EQ(pausable.calls, 0);
    EXPECT_EQ(other.calls, 1);
    EXPECT_EQ(trace, Ids{});
    GameBehaviorRegistry::resumeAll();
    sim.seconds(1.0f);
    EXPECT_EQ(pausable.calls, 1);
}

TEST_F(GameBehaviorTest, PauseReachesFramePlaybackOnDisplayRowsOnly) {
    Recorder dispatcher(1);
    ModelRecorder model;
    model.play();
    for (auto [target, value] : {std::pair<ReferenceObject*, float*>{&dispatcher, &dispatcher.value},
                                 std::pair<ReferenceObject*, float*>{&model, &model.value}}) {
        globalAnimator().addAnimation(AnimationTemplated<FloatValue>::allocate(target, value), 0, 0, 1.0f, 1.0f, 0.0f);
    }
    delayCall(SpecificFunctor(&dispatcher, &Recorder::onCall), nullptr, 0.5f);
    delayCall(SpecificFunctor(&model, &ModelRecorder::onCall), nullptr, 0.5f);
    dispatcher.pause();
    model.pause();
    EXPECT_EQ(model.playing, 0);
    sim.seconds(2.0f);
    EXPECT_EQ(dispatcher.calls + model.calls, 0);
    EXPECT_EQ(dispatcher.value, 0.0f);
    EXPECT_EQ(model.value, 0.0f);
    dispatcher.resume();
    model.resume();
    EXPECT_EQ(model.playing, 1);
    sim.seconds(2.0f);
    EXPECT_EQ(dispatcher.calls + model.calls, 2);
    EXPECT_EQ(dispatcher.value, 1.0f);
    EXPECT_EQ(model.value, 1.0f);
}

TEST_F(GameBehaviorTest, GlobalTimeScaleReachesFollowersOnly) {
    Recorder follower(1), own(2), late(3);
    follower.followGlobalTimeScale();
    own.setTimeScale(2.0f);
    GameBehaviorRegistry::setGlobalTimeScale(0.5f);
    EXPECT_EQ(follower.timeScale, 0.5f);
    EXPECT_EQ(own.timeScale, 2.0f);
    late.followsGlobalTimeScale = 1;  // starts to follow without taking the scale
    GameBehaviorRegistry::setGlobalTimeScale(0.5f);
    EXPECT_EQ(late.timeScale, 1.0f);
    late.followGlobalTimeScale();
    EXPECT_EQ(late.timeScale, 0.5f);
    follower.ignoreGlobalTimeScale();
    GameBehaviorRegistry::setGlobalTimeScale(1.0f);
    EXPECT_EQ(follower.timeScale, 0.5f);
    EXPECT_EQ(late.timeScale, 1.0f);
}

TEST_F(GameBehaviorTest, TimeScaleSlowsDelayedCallsMadeLater) {
    Recorder a(1);
    a.setTimeScale(0.5f);
    delayCall(SpecificFunctor(&a, &Recorder::onCall), nullptr, 1.0f);
    sim.frames(59);
    EXPECT_EQ(a.calls, 0);
    sim.frames(2);
    EXPECT_EQ(a.calls, 1);
}

TEST_F(GameBehaviorTest, ADestroyedBehaviourLeavesTheQueue) {
    auto* now = new Recorder(1);
    auto* later = new Recorder(2);
    now->setUpdateGroup(3);
    later->setUpdateGroup(3);
    now->destroy(false);
    later->destroy(true);
    EXPECT_EQ(queued(later), 1);  // still readable until the deletion pass
    deleteDeferredObjects();
    EXPECT_TRUE(GameBehaviorRegistry::pendingMoves().empty());
    GameBehaviorRegistry::applyPendingGroupMoves();
    EXPECT_EQ(pass(), Ids{});
}

TEST_F(GameBehaviorTest, ABehaviourDeletedDuringTheWalkIsSkippedAndForgotten) {
    Recorder a(1), c(3);
    auto* b = new Recorder(2);
    const IGameBehavior* record = b;  // compared after b died, never read
    b->setUpdateGroup(3);  // walked before the one that deletes it
    a.setUpdateGroup(3);
    c.setUpdateGroup(3);
    GameBehaviorRegistry::applyPendingGroupMoves();
    a.onUpdate = [&] {
        b->setUpdateGroup(7);
        b->destroy(false);
    };
    EXPECT_EQ(pass(), Ids({2, 1, 3}));
    EXPECT_EQ(entriesAnywhere(record), 0);
    EXPECT_EQ(GameBehaviorRegistry::groupList(3)->size(), 2u);
    EXPECT_TRUE(GameBehaviorRegistry::pendingMoves().empty());
    a.onUpdate = nullptr;
    EXPECT_EQ(pass(), Ids({1, 3}));
}

// Behaviours whose class walks them together: each run of consecutive
// entries with the same walk goes to it in one call, which updates them in
// order and skips those an earlier update removed.
std::vector<size_t> runs;  // the lengths handed to the walks, in order
struct Batched : Recorder {
    explicit Batched(int32_t id, bool other = false) : Recorder(id) {
        batchUpdate = other ? &walkOther : &walk;
        batchSelf = static_cast<Recorder*>(this);
    }
    static void walk(IGameBehavior* const* entries, size_t count) {
        runs.push_back(count);
        for (size_t i = 0; i < count; ++i) {
            if (IGameBehavior* b = entries[i]) static_cast<Recorder*>(b->batchSelf)->update();
        }
    }
    static void walkOther(IGameBehavior* const* entries, size_t count) { walk(entries, count); }
};

TEST_F(GameBehaviorTest, RunsOfBatchedBehavioursWalkAsTheirOwnUpdatesWould) {
    struct Row {
        const char* name;
        // 'b' batched, 'o' batched by another walk, 'r' plain; '-' the
        // first batched one deletes the next.
        const char* kinds;
        Ids trace;
        std::vector<size_t> runs;
    };
    const Row rows[] = {
        {"all batched", "bbb", {1, 2, 3}, {3}},
        {"a plain one splits the run", "bbrb", {1, 2, 3, 4}, {2, 1}},
        {"another walk splits it too", "bob", {1, 2, 3}, {1, 1, 1}},
        {"plain ones only", "rr", {1, 2}, {}},
        {"a removed one is skipped", "b-bb", {1, 3}, {3}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<Recorder*> made;
        Recorder* deleter = nullptr;
        for (const char* k = row.kinds; *k; ++k) {
            if (*k == '-') {
                deleter = made.back();
                continue;
            }
            const int32_t id = int32_t(made.size()) + 1;
            Recorder* r = *k == 'r' ? new Recorder(id) : new Batched(id, *k == 'o');
            r->setUpdateGroup(5);
            made.push_back(r);
        }
        GameBehaviorRegistry::applyPendingGroupMoves();
        Recorder* victim = deleter ? made[1] : nullptr;
        if (deleter) {
            deleter->onUpdate = [&] {
                if (victim) victim->destroy(false);
                victim = nullptr;
            };
        }
        runs.clear();
        EXPECT_EQ(pass(), row.trace);
        EXPECT_EQ(runs, row.runs);
        for (Recorder* r : made) {
            if (deleter && r == made[1]) continue;
            r->destroy(false);
        }
    }
}

TEST_F(GameBehaviorTest, CollectionsHoldEachRowUntilDeath) {
    const int before = GameBehaviorRegistry::modelBehaviors().size();
    {
        ModelRecorder m;
        EXPECT_EQ(GameBehaviorRegistry::modelBehaviors().size(), before + 1);
        EXPECT_TRUE(GameBehaviorRegistry::modelBehaviors().contains(&m));
        EXPECT_FALSE(GameBehaviorRegistry::eventDispatcherBehaviors().contains(&m));
    }
    EXPECT_EQ(GameBehaviorRegistry::modelBehaviors().size(), before);
}

// The same script of joins, moves and removals twice gives the same walk.
TEST_F(GameBehaviorTest, AScriptedRunWalksAlikeEveryTime) {
    auto run = [] {
        trace.clear();
        std::vector<std::unique_ptr<Recorder>> all;
        for (int i = 0; i < 40; ++i) {
            all.push_back(std::make_unique<Recorder>(i));
            all.back()->setUpdateGroup(2000 + (i * 7) % 5 * 250);
        }
        for (int frame = 0; frame < 20; ++frame) {
            GameBehaviorRegistry::updateAll();
            Recorder& r = *all[size_t(frame * 3 % 40)];
            if (frame % 3 == 0) r.stopUpdating();
            else r.setUpdateGroup(3000 - frame);
        }
        return trace;
    };
    const std::vector<int32_t> first = run();
    EXPECT_GT(first.size(), 600u);
    EXPECT_EQ(run(), first);
}

}  // namespace
}  // namespace keld
