// The holder's say on its own modifications: every add path asks first and
// tells after, every removal path tells after, one modification at a time,
// with the count by source that the change left.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/stats/StatModification.h"
#include "framework/stats/Stats.h"
#include "support/FrameworkTestSupport.h"

namespace keld {
namespace {

using test::SimStepper;

// Records "+source count" and "-source count"; refuses the refused source.
struct HookedHolder : Stats<GameBehavior<EventDispatcher>> {
    HookedHolder() {
        registerStat("s", &s, 0.0f, 999.0f, 100.0f);
        registerStat("t", &t, 0.0f, 999.0f, 100.0f);
    }
    bool acceptsStatModification(StatModification* m, std::string_view source) override {
        asked.push_back(std::string(source) + " " + m->statName);
        return source != refused;
    }
    void onStatModificationAdded(StatModification* m, std::string_view source) override {
        heard.push_back("+" + std::string(source) + " " + std::to_string(countStatModificationsFrom(source)));
        // Applied and listed by now.
        EXPECT_NE(m->appliedAmount, 0.0f);
        if (onAdded) onAdded(source);
    }
    void onStatModificationRemoved(StatModification* m, std::string_view source) override {
        heard.push_back("-" + std::string(source) + " " + std::to_string(countStatModificationsFrom(source)));
        // Taken back by now.
        EXPECT_EQ(m->appliedAmount, 0.0f);
    }
    float s = 0, t = 0;
    std::string refused = "refused";
    std::vector<std::string> asked, heard;
    std::function<void(std::string_view)> onAdded;
};

class StatHooksTest : public ::testing::Test {
protected:
    SimStepper sim;
    HookedHolder h;
    using Lines = std::vector<std::string>;
};

TEST_F(StatHooksTest, EveryAddPathAsksAndTellsWithTheCountAfterIt) {
    EXPECT_NE(h.addStatModification("shield", "s", false, -1, 5.0f, 0.0f), -1);
    EXPECT_NE(h.addStatModification("shield", "t", true, -1, 2.0f, 0.0f), -1);
    auto* source = new EventDispatcher();
    source->addFloatProperty("power", 3.0f);
    EXPECT_NE(h.addLinkedStatModification("aura", "s", source, "power", false, -1, 1.0f), -1);
    EXPECT_NE(h.replaceStatModification("shield", "s", false, -1, 7.0f, 0.0f), -1);
    EXPECT_EQ(h.asked, (Lines{"shield s", "shield t", "aura s", "shield s"}));
    EXPECT_EQ(h.heard, (Lines{"+shield 1", "+shield 2", "+aura 1", "-shield 1", "+shield 2"}));
    EXPECT_EQ(h.s, 110.0f);
    source->destroy();
}

TEST_F(StatHooksTest, ARefusedAddChangesNothingAndSaysSo) {
    EXPECT_EQ(h.addStatModification("refused", "s", false, -1, 5.0f, 0.0f), -1);
    EXPECT_EQ(h.replaceStatModification("refused", "s", false, -1, 5.0f, 0.0f), -1);
    auto* source = new EventDispatcher();
    source->addFloatProperty("power", 3.0f);
    EXPECT_EQ(h.addLinkedStatModification("refused", "s", source, "power", false, -1, 1.0f), -1);
    EXPECT_EQ(h.asked.size(), 3u);
    EXPECT_TRUE(h.heard.empty());
    EXPECT_EQ(h.s, 100.0f);
    EXPECT_FALSE(h.hasStatModificationFrom("refused"));
    // A value that changes nothing is not asked about.
    EXPECT_EQ(h.addStatModification("other", "s", false, -1, 0.0f, 0.0f), -1);
    EXPECT_EQ(h.asked.size(), 3u);
    source->destroy();
}

TEST_F(StatHooksTest, RemovalsTellOneAtATime) {
    struct Row {
        const char* name;
        std::function<void(HookedHolder&)> remove;
        Lines heard;
    };
    for (const Row& row : {
             Row{"by source", [](HookedHolder& x) { x.removeStatModificationsFrom("a"); }, {"-a 1", "-a 0"}},
             Row{"by id", [](HookedHolder& x) { x.removeStatModification(x.statModifications[1]->id); }, {"-a 1"}},
             Row{"all", [](HookedHolder& x) { x.removeAllStatModifications(); }, {"-b 0", "-a 1", "-a 0"}},
         }) {
        HookedHolder x;
        x.addStatModification("a", "s", false, -1, 5.0f, 0.0f);
        x.addStatModification("a", "t", false, -1, 5.0f, 0.0f);
        x.addStatModification("b", "s", false, -1, 5.0f, 0.0f);
        x.heard.clear();
        row.remove(x);
        EXPECT_EQ(x.heard, row.heard) << row.name;
    }
}

TEST_F(StatHooksTest, AnExpiryTellsAndAHooksOwnChangesWait) {
    h.addStatModification("timed", "s", false, -1, 10.0f, 1.0f);
    sim.seconds(1.1f);
    EXPECT_EQ(h.heard, (Lines{"+timed 1", "-timed 0"}));
    EXPECT_EQ(h.s, 100.0f);

    // A hook that adds: its add runs after the one it heard, and is heard too.
    h.heard.clear();
    h.onAdded = [&](std::string_view source) {
        if (source == "first") h.addStatModification("second", "t", false, -1, 1.0f, 0.0f);
    };
    h.addStatModification("first", "s", false, -1, 1.0f, 0.0f);
    EXPECT_EQ(h.heard, (Lines{"+first 1", "+second 1"}));
    EXPECT_EQ(h.t, 101.0f);
    h.onAdded = nullptr;
}

}  // namespace
}  // namespace keld
