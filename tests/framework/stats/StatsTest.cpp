// Registered stats with limits, ordered modification groups, timed and linked
// modifications, suspension, previews and copying, on the two stat rows.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/stats/Stats.h"
#include "support/FrameworkTestSupport.h"

namespace keld {
namespace {

using test::SimStepper;

struct Holder : Stats<GameBehavior<EventDispatcher>> {
    Holder() {
        for (auto [name, member] : std::initializer_list<std::pair<const char*, float*>>{
                 {"s", &s}, {"a", &a}, {"b", &b}, {"c", &c}}) {
            registerStat(name, member, 0.0f, 999.0f, 100.0f);
        }
    }
    float s = 0, a = 0, b = 0, c = 0;
};

struct Record : Stats<Object> {
    Record() { registerStat("s", &s, 0.0f, 120.0f, 100.0f); }
    float s = 0;
};

// Hears every notification of a float property.
struct StatsHeard : ReferenceObject {
    void onValue(float v) {
        values.push_back(v);
        if (onHeard) onHeard(v);
    }
    std::vector<float> values;
    std::function<void(float)> onHeard;
};

int listed(const IStats& h) { return int(h.statModifications.size()); }

class StatsTest : public ::testing::Test {
protected:
    SimStepper sim;
    Holder h;
};

TEST_F(StatsTest, RegisteringAndClampingAStat) {
    EXPECT_EQ(h.getIntProperty("Stats"), 1);
    float v = 0.0f, w = 0.0f;
    h.registerStat("v", &v, 0.0f, 100.0f, 150.0f);
    EXPECT_EQ(v, 150.0f);  // the initial value is not clamped
    EXPECT_EQ(h.getFloatProperty("v"), 150.0f);
    h.setStat("v", 150.0f);
    EXPECT_EQ(v, 100.0f);
    h.registerStat("w", &w, 10.0f, 5.0f, 0.0f);
    h.setStat("w", 7.0f);
    EXPECT_EQ(w, 5.0f);  // a lower limit above the upper one gives the upper
    h.changeFloat("s", 2000.0f);
    EXPECT_EQ(h.s, 999.0f);
    h.addFloatProperty("loose", 0.0f);
    h.changeFloat("loose", 2000.0f);
    EXPECT_EQ(h.getFloatProperty("loose"), 2000.0f);
    h.setStat("missing", 5.0f);
    EXPECT_EQ(h.getStat("missing"), 0.0f);
    EXPECT_EQ(h.getStatMax("s"), 999.0f);
    EXPECT_EQ(h.getStatMin("missing"), 0.0f);
}

TEST_F(StatsTest, UnregisteringAStatForgetsItEverywhere) {
    auto v = std::make_unique<float>(0.0f);
    h.registerStat("v", v.get(), 0.0f, 100.0f, 40.0f);
    EXPECT_EQ(h.getStat("v"), 40.0f);  // now the remembered look-up
    h.unregisterStat("v");
    v.reset();  // a stale look-up would now read freed memory
    EXPECT_EQ(h.getStat("v"), 0.0f);
    EXPECT_EQ(h.statStorage.count("v") + h.statMin.count("v") + h.statMax.count("v"), 0u);
    EXPECT_EQ(h.findProperty("v"), nullptr);
    h.setStat("v", 5.0f);
    EXPECT_EQ(h.findProperty("v"), nullptr);
    h.unregisterStat("v");  // twice, or never registered: nothing
    h.unregisterStat("nothing");
    EXPECT_EQ(h.getStat("s"), 100.0f);
}

TEST_F(StatsTest, PercentGroupsActBeforeFlatOnesAndRemovalRestoresTheBase) {
    for (bool percentFirst : {true, false}) {
        Holder x;
        int flat, factor;
        if (percentFirst) {
            factor = x.addStatModification("f", "s", true, -1, 1.5f, 0.0f);
            flat = x.addStatModification("g", "s", false, -1, 10.0f, 0.0f);
        } else {
            flat = x.addStatModification("g", "s", false, -1, 10.0f, 0.0f);
            factor = x.addStatModification("f", "s", true, -1, 1.5f, 0.0f);
        }
        EXPECT_EQ(x.s, 160.0f);
        EXPECT_EQ(x.getBaseStat("s"), 100.0f);
        x.removeStatModification(factor);
        EXPECT_EQ(x.s, 110.0f);
        EXPECT_EQ(x.getBaseStat("s"), 100.0f);
        x.removeStatModification(flat);
        EXPECT_EQ(x.s, 100.0f);
        EXPECT_EQ(listed(x), 0);
    }
}

TEST_F(StatsTest, PercentagesShareAGroupAndCompoundAcrossGroups) {
    const int first = h.addStatModification("p", "s", true, -1, 1.25f, 0.0f);
    h.addStatModification("q", "s", true, -1, 1.25f, 0.0f);
    EXPECT_EQ(h.s, 150.0f);
    EXPECT_EQ(h.statModifications[0]->appliedAmount, 0.0f);
    EXPECT_EQ(h.statModifications[1]->appliedAmount, 50.0f);
    EXPECT_EQ(h.getStatModifications("s").size(), 2u);
    EXPECT_EQ(h.getStatModifications("s")[0]->id, first);

    h.addStatModification("p", "a", true, 0, 1.25f, 0.0f);
    h.addStatModification("q", "a", true, 1, 1.25f, 0.0f);
    EXPECT_EQ(h.a, 156.25f);
    EXPECT_EQ(h.getStatModifications("a")[0]->order, 0);
}

TEST_F(StatsTest, ClampedChangesRecordWhatTheyMade) {
    Record r;
    const int id = r.addStatModification("x", "s", false, -1, 50.0f, 0.0f);
    EXPECT_EQ(r.s, 120.0f);
    EXPECT_EQ(r.statModifications[0]->appliedAmount, 20.0f);
    const int none = r.addStatModification("y", "s", false, -1, 50.0f, 0.0f);
    EXPECT_EQ(r.statModifications[1]->appliedAmount, 0.0f);
    StatsHeard heard;
    r.addPropertyListener("s", SpecificFunctor(&heard, &StatsHeard::onValue));
    r.removeStatModification(none);  // the recomputation, then the value told again
    EXPECT_EQ(heard.values, (std::vector<float>{100.0f, 120.0f, 120.0f}));
    r.removeStatModification(id);
    EXPECT_EQ(r.s, 100.0f);
}

TEST_F(StatsTest, ModificationsThatChangeNothingAreRefused) {
    EXPECT_EQ(h.addStatModification("x", "s", false, -1, 0.0f, 0.0f), -1);
    EXPECT_EQ(h.addStatModification("x", "s", true, -1, 1.0f, 0.0f), -1);
    h.addStatModificationToAll("x", true, 1.0f, 0.0f);
    EXPECT_EQ(listed(h), 0);
    EXPECT_EQ(h.addLinkedStatModification("x", "s", nullptr, "p", false, -1, 1.0f), -1);

    h.addStatModification("x", "s", true, -1, 2.0f, 0.0f);
    h.addStatModification("x", "a", false, -1, -5.0f, 0.0f);
    EXPECT_EQ(h.statModifications[0]->value, 1.0f);
    EXPECT_EQ(h.statModifications[1]->value, -5.0f);
    EXPECT_NE(h.statModifications[0]->id, h.statModifications[1]->id);
}

TEST_F(StatsTest, TimedModificationsExpireOnTheHoldersClock) {
    h.addStatModification("t", "s", false, -1, 10.0f, 3.0f);
    sim.frames(89);
    EXPECT_EQ(listed(h), 1);
    sim.frames(2);
    EXPECT_EQ(listed(h), 0);
    EXPECT_EQ(h.s, 100.0f);

    h.addStatModification("t", "s", false, -1, 10.0f, 3.0f);
    sim.seconds(1.0f);
    EXPECT_TRUE(h.removeStatModificationsFrom("t"));
    EXPECT_FALSE(h.removeStatModificationsFrom("t"));
    h.addStatModification("u", "s", false, -1, 5.0f, 0.0f);
    sim.seconds(3.0f);  // the first one's expiry finds nothing to remove
    EXPECT_EQ(listed(h), 1);
    EXPECT_EQ(h.s, 105.0f);

    h.setTimeScale(0.5f);
    h.addStatModification("v", "a", false, -1, 10.0f, 3.0f);
    sim.frames(179);
    EXPECT_EQ(h.a, 110.0f);
    sim.frames(2);
    EXPECT_EQ(h.a, 100.0f);
}

// Records taken back are used again by later adds (a blow's one-hit changes
// come and go on every hit): one used again is a new modification, and the
// id of the one it was takes nothing away.
TEST_F(StatsTest, AModificationTakenBackAndUsedAgainIsANewOne) {
    const int32_t first = h.addStatModification("tempHit", "s", true, 20, 2.0f, 0.0f);
    EXPECT_EQ(h.s, 200.0f);
    EXPECT_TRUE(h.removeStatModificationsFrom("tempHit"));
    EXPECT_EQ(h.s, 100.0f);
    const int32_t second = h.addStatModification("other", "a", false, -1, 5.0f, 0.0f);
    EXPECT_NE(second, first);
    h.removeStatModification(first);
    ASSERT_EQ(listed(h), 1);
    const StatModification& m = *h.statModifications.front();
    EXPECT_EQ(m.source, "other");
    EXPECT_EQ(m.statName, "a");
    EXPECT_FALSE(m.isPercent);
    EXPECT_EQ(m.order, -1);
    EXPECT_EQ(m.scale, 1.0f);
    EXPECT_EQ(h.a, 105.0f);
    EXPECT_EQ(h.s, 100.0f);
    h.removeStatModification(second);
    EXPECT_EQ(listed(h), 0);
    EXPECT_EQ(h.a, 100.0f);
}

// A holder cancels its own timers by event type (regeneration, damage over
// time, cooldowns). Modification ids come from the process-wide counter, so
// one of them can equal such a type, or any other: the expiry must survive a
// cancel of every type but its own.
TEST_F(StatsTest, AHoldersTimersCancelledByTypeLeaveItsModificationsToExpire) {
    const int32_t id = h.addStatModification("t", "s", false, -1, 10.0f, 1.0f);
    ASSERT_GT(id, 0);
    for (int type : {id, id + 1, 4100, 4101, 4102, 4103, 4150, 4151, 0}) {
        globalDelayObject().cancelDelayedCallsOf(&h, type);
    }
    EXPECT_EQ(h.s, 110.0f);
    sim.seconds(1.1f);
    EXPECT_EQ(listed(h), 0) << "the expiry of modification " << id << " was cancelled";
    EXPECT_EQ(h.s, 100.0f);
}

TEST_F(StatsTest, LinkedModificationsFollowTheirPropertyAndItsObject) {
    auto* source = new EventDispatcher();
    source->addFloatProperty("power", 1.2f);
    const int first = h.addLinkedStatModification("aura", "s", source, "power", true, -1, 1.0f);
    EXPECT_FLOAT_EQ(h.s, 120.0f);
    source->changeFloat("power", 1.5f);
    EXPECT_FLOAT_EQ(h.s, 150.0f);
    ASSERT_EQ(listed(h), 1);
    const int second = h.statModifications[0]->id;
    EXPECT_NE(second, first);
    EXPECT_NE(second, h.addStatModification("z", "b", false, -1, 1.0f, 0.0f));
    h.removeStatModification(first);  // the old id is gone
    EXPECT_FLOAT_EQ(h.s, 150.0f);

    source->destroy(false);
    EXPECT_EQ(h.countStatModificationsFrom("aura"), 0);
    EXPECT_FLOAT_EQ(h.s, 100.0f);
    deleteDeferredObjects();
}

TEST_F(StatsTest, AddingToEveryStatGoesInNameOrder) {
    h.addStatModificationToAll("all", false, 1.0f, 0.0f);
    ASSERT_EQ(listed(h), 4);
    std::vector<std::string> names;
    for (const StatModification* m : h.statModifications) names.push_back(m->statName);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c", "s"}));
    EXPECT_EQ(h.countStatModificationsFrom("all"), 4);
    EXPECT_TRUE(h.hasStatModificationFor("c"));
}

TEST_F(StatsTest, AddingAppendsAndReplacingTakesOutTheSameSourceAndStat) {
    const int first = h.addStatModification("src", "s", false, -1, 10.0f, 0.0f);
    h.addStatModification("src", "s", false, -1, 20.0f, 0.0f);
    EXPECT_EQ(listed(h), 2);
    EXPECT_EQ(h.s, 130.0f);
    h.addStatModification("src", "a", false, -1, 1.0f, 0.0f);

    const int replaced = h.replaceStatModification("src", "s", false, -1, 20.0f, 0.0f);
    EXPECT_EQ(listed(h), 2);  // the one on "a" stays
    EXPECT_EQ(h.s, 120.0f);
    EXPECT_NE(replaced, first);

    EXPECT_EQ(h.replaceStatModification("src", "s", false, -1, 0.0f, 0.0f), -1);
    EXPECT_EQ(h.s, 100.0f);
    EXPECT_FALSE(h.hasStatModificationFor("s"));
}

TEST_F(StatsTest, PreviewsApplyPercentagesOneAfterAnother) {
    h.addStatModification("A", "s", true, -1, 1.25f, 0.0f);
    h.addStatModification("B", "s", true, -1, 1.25f, 0.0f);
    h.addStatModification("C", "s", false, -1, 10.0f, 0.0f);
    EXPECT_EQ(h.s, 160.0f);
    EXPECT_EQ(h.getStatWithoutSource("s", "A"), 135.0f);
    EXPECT_EQ(h.getStatWithOnlySource("s", "C"), 110.0f);
    EXPECT_EQ(h.previewStat("s", true, 2.0f), 332.5f);
    EXPECT_EQ(h.previewStat("s", false, 5000.0f), 999.0f);
    EXPECT_EQ(h.s, 160.0f);
}

TEST_F(StatsTest, SuspendingHoldsTheBaseValues) {
    h.resumeStatModifications();  // without a suspension: nothing
    h.addStatModification("x", "s", false, -1, 10.0f, 0.0f);
    h.addStatModification("y", "s", true, -1, 1.5f, 0.0f);
    h.suspendStatModifications();
    EXPECT_EQ(h.s, 100.0f);
    h.s = 40.0f;
    h.suspendStatModifications();  // the second does nothing
    EXPECT_EQ(h.s, 40.0f);
    h.s = 100.0f;
    h.resumeStatModifications();
    EXPECT_EQ(h.s, 160.0f);
    EXPECT_FALSE(h.modificationsSuspended);
}

TEST_F(StatsTest, CopyingStatsClampsAndShiftsTheBase) {
    Record r;
    r.addFloatProperty("x", 1.0f);
    r.addStatModification("m", "s", false, -1, 10.0f, 0.0f);
    Object other;
    other.addFloatProperty("s", 500.0f);
    other.addFloatProperty("x", 7.0f);
    r.copyStatsFrom(&other);
    EXPECT_EQ(r.s, 120.0f);
    EXPECT_EQ(r.getBaseStat("s"), 110.0f);
    EXPECT_EQ(r.getFloatProperty("x"), 1.0f);
}

TEST_F(StatsTest, ChangesAskedForByAStatsListenerWaitForTheChangeToEnd) {
    const int factor = h.addStatModification("f", "s", true, -1, 1.5f, 0.0f);
    StatsHeard heard;
    bool removed = false;
    heard.onHeard = [&](float) {
        if (removed) return;
        removed = true;
        h.removeStatModification(factor);
    };
    h.addPropertyListener("s", SpecificFunctor(&heard, &StatsHeard::onValue));
    h.addStatModification("g", "s", false, -1, 10.0f, 0.0f);
    EXPECT_EQ(h.s, 110.0f);
    EXPECT_EQ(h.getBaseStat("s"), 100.0f);
    EXPECT_EQ(listed(h), 1);
    h.removePropertyListenersOf(&heard);
}

TEST_F(StatsTest, ADestroyedModificationTellsNobody) {
    auto* m = new StatModification;
    StatsHeard heard;
    m->addEventListener(StatModification::LINKED_VALUE_CHANGED, SpecificFunctor(&heard, &StatsHeard::onValue));
    m->destroy(true);
    m->linkedValueChanged(2.0f);
    EXPECT_TRUE(heard.values.empty());
    deleteDeferredObjects();
}

TEST_F(StatsTest, ADestroyedHolderCancelsItsTimersAndLeavesNoListener) {
    auto* source = new Object();
    source->addFloatProperty("power", 2.0f);
    auto* holder = new Record();  // no behaviour below to cancel the timers
    holder->addStatModification("t", "s", false, -1, 10.0f, 1.0f);
    holder->addLinkedStatModification("l", "s", source, "power", false, -1, 1.0f);
    holder->destroy(false);
    EXPECT_EQ(globalDelayObject().pendingCount(), 0);
    deleteDeferredObjects();  // the records go; the linked one unhooks itself
    source->changeFloat("power", 3.0f);
    sim.seconds(2.0f);
    delete source;
}

struct TextCase {
    const char* text;
    const char* expected;
};

TEST_F(StatsTest, StatText) {
    Holder t;
    float dmg = 12.6f, crit = 0.25f, time = 2.5f, regen = 1.5f;
    t.registerStat("dmg", &dmg, -1e9f, 1e9f, 12.6f);
    t.registerStat("crit", &crit, 0.0f, 1.0f, 0.25f);
    t.registerStat("time", &time, 0.0f, 99.0f, 2.5f);
    t.registerStat("regen", &regen, 0.0f, 99.0f, 1.5f);
    const TextCase cases[] = {
        {"Hits [dmg] foes", "Hits 13 foes"}, {"[crit]% crit", "25% crit"},
        {"lasts [time]s", "lasts 2.5s"},     {"[regen] hp/s", "1.5 hp/s"},
        {"[dmg]", "13"},                     {"", ""},
        {"[unknown] [dmg][dmg]", "[unknown] 1313"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(t.formatStatText(c.text, "[", "]"), c.expected) << c.text;

    Holder own;
    float five = 0.0f;
    own.registerStat("5", &five, 0.0f, 100.0f, 55.0f);
    EXPECT_EQ(own.formatStatText("5", "", ""), "55");  // its own placeholder, once
    float zero = 0.0f;
    own.registerStat("0", &zero, 0.0f, 100.0f, 5.0f);
    EXPECT_EQ(own.formatStatText("0", "", ""), "5");  // nor a later stat's ("5")
}

// The same script of adds, removals, expiries and links twice gives the same
// values and the same recorded amounts.
TEST_F(StatsTest, AScriptedRunEndsAlikeEveryTime) {
    auto run = [this] {
        Holder x;
        Object linked;
        linked.addFloatProperty("p", 1.1f);
        std::vector<int> ids;
        for (int i = 0; i < 30; ++i) {
            const bool percent = i % 3 == 0;
            const float value = percent ? 1.0f + 0.05f * float(i % 5 + 1) : float(i % 7) - 3.0f;
            ids.push_back(x.addStatModification(i % 2 ? "odd" : "even", i % 4 ? "s" : "a", percent, i % 3 - 1,
                                                value, i % 5 == 0 ? 0.5f : 0.0f));
            if (i % 6 == 5) x.removeStatModification(ids[size_t(i / 2)]);
            if (i == 10) x.addLinkedStatModification("l", "s", &linked, "p", true, 2, 1.0f);
            if (i == 20) linked.changeFloat("p", 1.3f);
            sim.frames(3);
        }
        x.removeStatModificationsFrom("odd");
        std::vector<float> out{x.s, x.a, x.b};
        for (const StatModification* m : x.statModifications) out.push_back(m->appliedAmount);
        return out;
    };
    const std::vector<float> first = run();
    EXPECT_EQ(run(), first);
}

}  // namespace
}  // namespace keld
