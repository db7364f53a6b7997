// Weapon stats, skill activation, and uses with cooldown and reload on the
// weapon row, with "coolingDown" and "reloading" announcements recorded.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "framework/weapons/Usable.h"
#include "support/FrameworkTestSupport.h"

namespace keld {
namespace {

using test::SimStepper;

using WeaponBase = Usable<SkillStats<WeaponStats<GameBehavior<EventDispatcher>>>>;

struct Weapon : WeaponBase {
    Weapon() {
        addPropertyListener("coolingDown", SpecificFunctor(this, &Weapon::onCooling));
        addPropertyListener("reloading", SpecificFunctor(this, &Weapon::onReloading));
    }
    void onActivate() override { hooks.push_back("on"); }
    void onDeactivate() override { hooks.push_back("off"); }
    void onCooling(int32_t v) { heard.push_back("coolingDown " + std::to_string(v)); }
    void onReloading(int32_t v) { heard.push_back("reloading " + std::to_string(v)); }
    std::vector<std::string> hooks;
    std::vector<std::string> heard;
};

using Texts = std::vector<std::string>;

class WeaponTest : public ::testing::Test {
protected:
    SimStepper sim;
    Weapon w;
};

TEST_F(WeaponTest, ANewWeaponsStats) {
    int registered = 0, markers = 0;
    w.forEachProperty([&](const Property& p) {
        if (w.statStorage.count(p.name())) ++registered;
        if (p.name() == "Stats") ++markers;
    });
    EXPECT_EQ(w.statStorage.size(), 35u);
    EXPECT_EQ(registered, 35);
    EXPECT_EQ(markers, 1);
    for (const auto& [name, storage] : w.statStorage) {
        float expected = 0.0f;
        if (name == "range" || name == "maxRange") expected = 999999.0f;
        if (name == "desiredRange") expected = -1.0f;
        if (name == "minCritical" || name == "maxCritical" || name == "effectArc") expected = 1.0f;
        EXPECT_EQ(*storage, expected) << name;
    }
    EXPECT_EQ(w.weaponText, "poison");
    EXPECT_EQ(w.getIntProperty("Usable"), 1);
}

TEST_F(WeaponTest, StatLimits) {
    w.setStat("criticalChance", 1.5f);
    w.changeFloat("stunTime", 2000.0f);
    w.setStat("desiredRange", -1.0f);
    EXPECT_EQ(w.criticalChance, 1.0f);
    EXPECT_EQ(w.stunTime, 999.0f);
    EXPECT_EQ(w.desiredRange, 0.0f);

    w.setStat("range", 100.0f);
    w.addStatModification("x", "range", true, -1, 1.5f, 0.0f);
    Stats<GameBehavior<EventDispatcher>>& lower = w;
    Stats<WeaponStats<GameBehavior<EventDispatcher>>>& upper = w;
    EXPECT_EQ(lower.getStat("range"), 150.0f);
    EXPECT_EQ(upper.getStat("range"), 150.0f);
    EXPECT_EQ(lower.getBaseStat("range"), 100.0f);
}

TEST_F(WeaponTest, Activation) {
    w.duration = 5.0f;
    EXPECT_TRUE(w.activate());
    EXPECT_FALSE(w.activate());
    EXPECT_EQ(w.getActiveTimeLeft(), 5.0f);
    sim.seconds(1.0f);
    EXPECT_NEAR(w.getActiveTimeLeft(), 4.0f, 1.0f / 30);
    sim.seconds(4.1f);
    EXPECT_EQ(w.active, 0);
    EXPECT_EQ(w.hooks, (Texts{"on", "off"}));

    w.hooks.clear();
    w.duration = 0.0f;
    EXPECT_TRUE(w.activate());
    EXPECT_EQ(w.active, 0);
    EXPECT_EQ(w.hooks, (Texts{"on", "off"}));

    w.hooks.clear();
    w.manualEnd = 1;
    w.duration = 3.0f;
    EXPECT_TRUE(w.activate());
    sim.seconds(10.0f);
    EXPECT_EQ(w.active, 1);
    EXPECT_EQ(w.getActiveTimeLeft(), 0.0f);
    w.manualEnd = 0;
    w.deactivate();
    w.deactivate();  // off already: the hook still runs
    EXPECT_EQ(w.hooks, (Texts{"on", "off", "off"}));
}

TEST_F(WeaponTest, CancellingAnActivation) {
    w.duration = 2.0f;
    w.activate();
    w.hooks.clear();
    w.cancelActivation();
    EXPECT_EQ(w.active, 0);
    EXPECT_EQ(globalDelayObject().pendingCount(), 0);
    sim.seconds(3.0f);
    EXPECT_TRUE(w.hooks.empty());
}

TEST_F(WeaponTest, ActivationFollowsTheTimeScale) {
    w.duration = 4.0f;
    w.setTimeScale(0.5f);
    w.activate();
    sim.frames(239);
    EXPECT_EQ(w.active, 1);
    sim.frames(2);
    EXPECT_EQ(w.active, 0);
}

TEST_F(WeaponTest, CountingUses) {
    w.setUses(30, true);
    EXPECT_EQ(w.maxUses, 30.0f);
    EXPECT_EQ(w.getUses(), 30);
    w.setUses(10, true);
    EXPECT_EQ(w.getUses(), 10);
    EXPECT_EQ(w.getUsesLeft(), 10);

    Weapon unlimited;
    EXPECT_TRUE(unlimited.canUse());
    unlimited.addUses(5, true);
    EXPECT_EQ(unlimited.uses, 0.0f);
    EXPECT_FALSE(unlimited.isOutOfUses());

    Weapon ungrouped;
    ungrouped.maxUses = 10.0f;
    ungrouped.addUses(5, true);
    ungrouped.groupUses = 3.0f;
    EXPECT_EQ(ungrouped.getGroupUses(), 0);
    ungrouped.removeUses(1, true);
    EXPECT_EQ(ungrouped.groupUses, 0.0f);
    EXPECT_EQ(ungrouped.reloading, 0);
    ungrouped.reload(false);
    EXPECT_EQ(ungrouped.heard, Texts{"reloading 0"});

    Weapon capped;
    capped.groupSize = 6.0f;
    capped.maxUses = 10.0f;
    capped.uses = 4.0f;
    capped.endReload(nullptr);
    EXPECT_EQ(capped.groupUses, 4.0f);

    Weapon half;
    half.groupSize = 6.0f;
    half.groupUses = 0.5f;
    EXPECT_TRUE(half.isGroupEmpty());
    EXPECT_FALSE(half.isEmpty());
}

TEST_F(WeaponTest, CountsConvertToIntSafely) {
    EXPECT_EQ(countToInt(2.9), 2);
    EXPECT_EQ(countToInt(-2.9), -2);
    EXPECT_EQ(countToInt(std::nan("")), 0);
    EXPECT_EQ(countToInt(1e12), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(countToInt(-1e12), std::numeric_limits<int32_t>::min());
    w.groupSize = 999999.0f;
    w.maxUses = 5.0f;
    w.addGroups(100000);  // 999,999 x 100,000 groups
    EXPECT_EQ(w.uses, 5.0f);
    w.uses = std::numeric_limits<float>::infinity();
    EXPECT_EQ(w.getUses(), std::numeric_limits<int32_t>::max());
}

TEST_F(WeaponTest, TheLastUseOfAGroupReloadsInsteadOfCoolingDown) {
    w.groupSize = 2.0f;
    w.groupUses = 1.0f;
    w.coolDownDuration = 1.0f;
    w.reloadDuration = 2.0f;
    EXPECT_TRUE(w.use());
    EXPECT_EQ(w.coolingDown, 0);
    EXPECT_EQ(w.heard, Texts{"reloading 1"});
    EXPECT_FALSE(w.canUse());
    sim.frames(59);
    EXPECT_EQ(w.reloading, 1);
    EXPECT_NEAR(w.getReloadProgress(), 59.0f / 60, 0.02f);
    sim.frames(2);
    EXPECT_EQ(w.groupUses, 2.0f);
    EXPECT_EQ(w.heard, (Texts{"reloading 1", "reloading 0"}));

    Weapon manual;
    manual.autoReload = 0;
    manual.groupSize = 2.0f;
    manual.groupUses = 1.0f;
    manual.reloadDuration = 2.0f;
    manual.coolDownDuration = 1.0f;
    EXPECT_TRUE(manual.use());
    EXPECT_EQ(manual.coolingDown, 0);  // the group ran dry: no cooldown
    sim.seconds(3.0f);
    EXPECT_FALSE(manual.canUse());
    manual.reload(false);
    sim.seconds(2.1f);
    EXPECT_TRUE(manual.canUse());
}

TEST_F(WeaponTest, Cooldown) {
    for (int i = 0; i < 3; ++i) w.use();
    EXPECT_TRUE(w.heard.empty());  // no cooldown without a duration

    w.coolDownDuration = 2.0f;
    EXPECT_TRUE(w.use());
    EXPECT_EQ(w.heard, Texts{"coolingDown 1"});
    EXPECT_EQ(w.getCooldownProgress(), 0.0f);
    EXPECT_FALSE(w.use());
    w.startCooldown();  // not restarted, not announced
    EXPECT_EQ(w.heard.size(), 1u);
    sim.seconds(1.0f);
    EXPECT_NEAR(w.getCooldownProgress(), 0.5f, 0.02f);
    w.pause();
    sim.seconds(1.0f);
    EXPECT_NEAR(w.getCooldownProgress(), 0.5f, 0.02f);
    w.coolDownDuration = 0.5f;  // a weapon class shortened it meanwhile
    EXPECT_EQ(w.getCooldownProgress(), 0.0f);  // held to 0..1
    w.coolDownDuration = 2.0f;
    w.resume();
    sim.seconds(1.1f);
    EXPECT_EQ(w.getCooldownProgress(), 0.0f);
    EXPECT_EQ(w.heard, (Texts{"coolingDown 1", "coolingDown 0"}));
}

TEST_F(WeaponTest, AReloadEndsTheCooldownFirst) {
    w.groupSize = 6.0f;
    w.groupUses = 6.0f;
    w.coolDownDuration = 2.0f;
    w.reloadDuration = 2.0f;
    w.use();
    w.reload(false);
    EXPECT_EQ(w.heard, (Texts{"coolingDown 1", "coolingDown 0", "reloading 1"}));
    w.reload(false);  // reloading: nothing
    EXPECT_EQ(w.heard.size(), 3u);
    w.stopReload();
    EXPECT_EQ(w.groupUses, 6.0f);
    EXPECT_EQ(w.heard.back(), "reloading 0");
    w.stopReload();
    EXPECT_EQ(w.heard.size(), 4u);
}

TEST_F(WeaponTest, TheLockedFlagsOnlyAnnounce) {
    w.setIntProperty("coolingDown", 1, false);
    EXPECT_EQ(w.coolingDown, 0);
    EXPECT_TRUE(w.heard.empty());
    w.setIntProperty("coolingDown", 1, true);
    EXPECT_EQ(w.coolingDown, 0);
    EXPECT_EQ(w.heard, Texts{"coolingDown 1"});
}

TEST_F(WeaponTest, UsesBypassStatLimits) {
    w.registerStat("groupUses", &w.groupUses, 0.0f, 1.0f, 0.0f);
    w.groupSize = 6.0f;
    w.reload(true);
    EXPECT_EQ(w.groupUses, 6.0f);
}

TEST_F(WeaponTest, ADestroyedWeaponsTimersNeverFire) {
    auto* doomed = new Weapon();
    doomed->coolDownDuration = 1.0f;
    doomed->duration = 1.0f;
    doomed->use();
    doomed->activate();
    doomed->destroy(false);
    sim.seconds(2.0f);
}

}  // namespace
}  // namespace keld
