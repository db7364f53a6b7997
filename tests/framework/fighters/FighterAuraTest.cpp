// Auras a fighter emits: who enters and leaves, the mark, counts and stat
// changes they get, stack limits, weapon hits by interval, time and removal,
// and models that stop being candidates while inside.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordingFighter.h"
#include "engine/core/os/FrameClock.h"
#include "engine/data/DataCollection.h"
#include "framework/fighters/Game3DAura.h"
#include "support/FighterHarness.h"

namespace keld {
namespace {

using test::FighterHarness;
using test::hitWeapon;
using test::RecordingFighter;

// Records the aura hooks as "enter:<emitter unit>:<name>" and can refuse.
class AuraFighter : public RecordingFighter {
public:
    bool canReceiveAura(Game3DModel* emitter, const std::string& name) override {
        ++asked;
        return !refuse;
    }
    void onAuraEnter(Game3DModel* emitter, const std::string& name) override {
        hooks.push_back("enter:" + std::to_string(emitter->unitNumber) + ":" + name);
        if (destroyOnEnter) destroy(false);
    }
    void onAuraLeave(Game3DModel* emitter, const std::string& name) override {
        hooks.push_back("leave:" + std::to_string(emitter->unitNumber) + ":" + name);
    }
    bool refuse = false;
    bool destroyOnEnter = false;
    int asked = 0;
    std::vector<std::string> hooks;
};

// The last hook call, empty when none.
std::string last(const std::vector<std::string>& hooks) { return hooks.empty() ? std::string() : hooks.back(); }

class FighterAuraTest : public ::testing::Test {
protected:
    AuraFighter* fighter(int32_t team, float x, float z) {
        auto* f = h.place(new AuraFighter(), team, x, z);
        f->endStun();
        f->maxHp = f->hp = 1000.0f;
        return f;
    }
    static std::string key(Game3DModel* emitter, const std::string& name) {
        return emitter->getIdString() + "." + name;
    }
    static bool marked(Game3DModel* m, Game3DModel* emitter, const std::string& name) {
        return m->findProperty(key(emitter, name)) != nullptr;
    }
    FighterHarness h{21};
};

TEST_F(FighterAuraTest, FriendlyAuraEntersAlliesInReachAndTheyLeaveWhenOut) {
    AuraFighter* emitter = fighter(1, 0.0f, 0.0f);
    AuraFighter* near = fighter(1, 6.0f, 8.0f);  // exactly at the radius
    AuraFighter* far = fighter(1, 30.0f, 0.0f);
    AuraFighter* enemy = fighter(2, 3.0f, 0.0f);
    for (Game3DModel* f : {static_cast<Game3DModel*>(emitter), static_cast<Game3DModel*>(near)}) {
        f->setStat("weaponDamage", 10.0f);
        f->setStat("weaponRange", 20.0f);
    }
    emitter->addAura("bless", true, Game3DModel::models, true, 10.0f, 0.0f);
    emitter->addAuraModification("bless", 0, "weaponDamage", 5.0f);
    emitter->addAuraModification("bless", 1, "weaponRange", 1.5f);
    ASSERT_TRUE(emitter->hasAura("bless"));
    EXPECT_EQ(emitter->getAura("bless")->modifications.size(), 2u);
    emitter->updateAuras();

    for (AuraFighter* in : {emitter, near}) {
        EXPECT_EQ(in->getIntProperty(key(emitter, "bless")), 1);
        EXPECT_EQ(in->getAuraCount("bless"), 1);
        EXPECT_FLOAT_EQ(in->weaponDamage, 15.0f);
        EXPECT_FLOAT_EQ(in->weaponRange, 30.0f);
        EXPECT_EQ(in->hooks, std::vector<std::string>{"enter:" + std::to_string(emitter->unitNumber) + ":bless"});
    }
    for (AuraFighter* out : {far, enemy}) {
        EXPECT_FALSE(marked(out, emitter, "bless"));
        EXPECT_EQ(out->getAuraCount("bless"), 0);
        EXPECT_TRUE(out->hooks.empty());
    }
    // The enemy is skipped before the hook is asked.
    EXPECT_EQ(enemy->asked, 0);

    // Added while the ally is inside: not given to it until it enters again.
    emitter->addAuraModification("bless", 0, "weaponDamage", 100.0f);
    emitter->updateAuras();
    EXPECT_FLOAT_EQ(near->weaponDamage, 15.0f);
    EXPECT_EQ(near->hooks.size(), 1u);

    near->setPosition(10.01f, near->y, 0.0f);
    emitter->updateAuras();
    EXPECT_FALSE(marked(near, emitter, "bless"));
    EXPECT_EQ(near->getAuraCount("bless"), 0);
    EXPECT_FLOAT_EQ(near->weaponDamage, 10.0f);
    EXPECT_FLOAT_EQ(near->weaponRange, 20.0f);
    EXPECT_EQ(last(near->hooks), "leave:" + std::to_string(emitter->unitNumber) + ":bless");
    EXPECT_TRUE(marked(emitter, emitter, "bless"));

    near->setPosition(1.0f, near->y, 0.0f);
    emitter->updateAuras();
    EXPECT_FLOAT_EQ(near->weaponDamage, 115.0f);

    // A refusing model leaves and does not come back.
    near->refuse = true;
    emitter->updateAuras();
    emitter->updateAuras();
    EXPECT_FALSE(marked(near, emitter, "bless"));
    EXPECT_FLOAT_EQ(near->weaponDamage, 10.0f);
    EXPECT_EQ(emitter->getAura("bless")->affected.size(), 1u);
}

TEST_F(FighterAuraTest, WithoutAffectsEmitterTheEmitterIsLeftOut) {
    AuraFighter* emitter = fighter(1, 0.0f, 0.0f);
    emitter->addAura("bless", true, Game3DModel::models, false, 10.0f, 0.0f);
    emitter->updateAuras();
    EXPECT_FALSE(marked(emitter, emitter, "bless"));
    EXPECT_EQ(emitter->asked, 0);

    // The pass runs the auras in name order, not in the order added.
    AuraFighter* ally = fighter(1, 1.0f, 0.0f);
    emitter->addAura("zeal", true, Game3DModel::models, false, 10.0f, 0.0f);
    emitter->addAura("aegis", true, Game3DModel::models, false, 10.0f, 0.0f);
    emitter->updateAuras();
    const std::string unit = std::to_string(emitter->unitNumber);
    EXPECT_EQ(ally->hooks, (std::vector<std::string>{"enter:" + unit + ":aegis", "enter:" + unit + ":bless",
                                                     "enter:" + unit + ":zeal"}));
}

TEST_F(FighterAuraTest, StackLimitLetsTheFirstEmitterInPassOrderOnly) {
    AuraFighter* first = fighter(1, 0.0f, 0.0f);
    AuraFighter* second = fighter(1, 4.0f, 0.0f);
    AuraFighter* m = fighter(1, 2.0f, 0.0f);
    m->auraStackLimits["holyShield"] = 1;
    for (AuraFighter* e : {first, second}) {
        e->addAura("holyShield", true, Game3DModel::models, false, 10.0f, 0.0f);
        e->addAuraModification("holyShield", 0, "weaponDamage", 3.0f);
    }
    // The second emitter's pass runs first here: it is the one that reaches m.
    second->updateAuras();
    first->updateAuras();
    EXPECT_TRUE(marked(m, second, "holyShield"));
    EXPECT_FALSE(marked(m, first, "holyShield"));
    EXPECT_EQ(m->getAuraCount("holyShield"), 1);
    EXPECT_FLOAT_EQ(m->weaponDamage, 3.0f);

    // Once the second lets go, the first takes it on its next pass.
    second->removeAura("holyShield");
    EXPECT_FALSE(second->hasAura("holyShield"));
    EXPECT_EQ(m->getAuraCount("holyShield"), 0);
    first->updateAuras();
    EXPECT_TRUE(marked(m, first, "holyShield"));
    EXPECT_EQ(m->getAuraCount("holyShield"), 1);

    // Without a limit both affect it; a limit of 0 refuses even the first.
    AuraFighter* open = fighter(1, 2.0f, 2.0f);
    AuraFighter* closed = fighter(1, 2.0f, -2.0f);
    closed->auraStackLimits["holyShield"] = 0;
    second->addAura("holyShield", true, Game3DModel::models, false, 10.0f, 0.0f);
    first->updateAuras();
    second->updateAuras();
    EXPECT_EQ(open->getAuraCount("holyShield"), 2);
    EXPECT_EQ(closed->getAuraCount("holyShield"), 0);
    EXPECT_FALSE(marked(closed, first, "holyShield"));
}

TEST_F(FighterAuraTest, WeaponHitsByInterval) {
    struct Case {
        float fps, interval;
        int hits;  // over updates 1 .. 30, the model entering at update 1
    } cases[] = {
        {30.0f, 0.5f, 2},     // updates 15 and 30
        {30.0f, -0.5f, 3},    // and one on entry
        {60.0f, 0.5f, 1},     // update 30
        {30.0f, 0.01f, 0},    // under one frame: no periodic hits
        {30.0f, -0.01f, 1},   // the entry hit only
        {30.0f, 0.0f, 29},    // every update it stays
        {0.0f, 0.5f, 0},      // unpaced: no frame count
    };
    for (const Case& c : cases) {
        setFrameRate(c.fps);
        AuraFighter* emitter = fighter(1, 0.0f, 0.0f);
        AuraFighter* victim = fighter(2, 3.0f, 0.0f);
        victim->retaliate = false;
        GameWeapon* weapon = hitWeapon(1.0f);
        emitter->addAura("cloud", false, Game3DModel::models, false, 10.0f, 0.0f);
        emitter->setAuraWeapon("cloud", weapon, c.interval);
        EXPECT_EQ(weapon->useKind, GameWeapon::kAuraWeapon);
        for (int i = 1; i <= 30; ++i) {
            emitter->updateCount = i;
            emitter->updateAuras();
        }
        EXPECT_FLOAT_EQ(victim->hp, 1000.0f - float(c.hits)) << c.fps << " fps, " << c.interval;
        // An aura's hit makes no flinch spark.
        EXPECT_TRUE(victim->sparks.empty());
        victim->destroy(false);
        emitter->destroy(false);
        EXPECT_TRUE(weapon->isReleased());
    }
    setFrameRate(30.0f);
}

TEST_F(FighterAuraTest, AnAuraRunsOutInThePassItsTimeReachesZero) {
    struct Case {
        float fps, duration;
        int passes;
    } cases[] = {
        {30.0f, 1.0f, 30},
        {32.0f, 1.0f, 32},  // steps of exactly 1/32: the time reaches 0 itself
        {4.0f, 0.75f, 3},
    };
    for (const Case& c : cases) {
        setFrameRate(c.fps);
        AuraFighter* emitter = fighter(1, 0.0f, 0.0f);
        AuraFighter* ally = fighter(1, 1.0f, 0.0f);
        emitter->addAura("short", true, Game3DModel::models, false, 10.0f, c.duration);
        for (int i = 1; i < c.passes; ++i) emitter->updateAuras();
        EXPECT_TRUE(emitter->hasAura("short")) << c.fps;
        EXPECT_EQ(ally->getAuraCount("short"), 1) << c.fps;
        emitter->updateAuras();
        EXPECT_FALSE(emitter->hasAura("short")) << c.fps;
        EXPECT_EQ(ally->getAuraCount("short"), 0) << c.fps;
        emitter->destroy(false);
        ally->destroy(false);
    }
    setFrameRate(30.0f);
}

TEST_F(FighterAuraTest, FriendlyAurasTakeNoWeapon) {
    AuraFighter* emitter = fighter(1, 0.0f, 0.0f);
    AuraFighter* ally = fighter(1, 1.0f, 0.0f);
    emitter->addAura("bless", true, Game3DModel::models, false, 10.0f, 0.0f);
    GameWeapon* weapon = hitWeapon(1.0f);
    emitter->setAuraWeapon("bless", weapon, 0.0f);
    emitter->setAuraWeapon("none", weapon, 0.0f);
    EXPECT_EQ(emitter->getAura("bless")->getWeapon(), nullptr);
    emitter->updateAuras();
    emitter->updateAuras();
    EXPECT_FLOAT_EQ(ally->hp, 1000.0f);
    weapon->destroy(false);
}

TEST_F(FighterAuraTest, TimeRemovalAndReplacement) {
    AuraFighter* emitter = fighter(1, 0.0f, 0.0f);
    AuraFighter* ally = fighter(1, 1.0f, 0.0f);
    const std::string unit = std::to_string(emitter->unitNumber);

    // Duration 0 never runs out; duration 1 is gone in the pass it runs out.
    emitter->addAura("lasting", true, Game3DModel::models, false, 10.0f, 0.0f);
    emitter->addAura("short", true, Game3DModel::models, false, 10.0f, 1.0f);
    emitter->addAuraModification("short", 0, "weaponDamage", 2.0f);
    for (int i = 1; i <= 29; ++i) emitter->updateAuras();
    EXPECT_TRUE(emitter->hasAura("short"));
    EXPECT_TRUE(marked(ally, emitter, "short"));
    emitter->updateAuras();
    EXPECT_FALSE(emitter->hasAura("short"));
    EXPECT_EQ(emitter->getAura("short"), nullptr);
    EXPECT_FALSE(marked(ally, emitter, "short"));
    EXPECT_EQ(ally->getAuraCount("short"), 0);
    EXPECT_FLOAT_EQ(ally->weaponDamage, 0.0f);
    for (int i = 0; i < 300; ++i) emitter->updateAuras();
    EXPECT_TRUE(marked(ally, emitter, "lasting"));

    // At half time scale half a second takes the 30 passes of a whole one.
    emitter->setTimeScale(0.5f);
    emitter->addAura("short", true, Game3DModel::models, false, 10.0f, 0.5f);
    for (int i = 1; i <= 29; ++i) emitter->updateAuras();
    EXPECT_TRUE(emitter->hasAura("short"));
    emitter->updateAuras();
    EXPECT_FALSE(emitter->hasAura("short"));
    emitter->setTimeScale(1.0f);

    // Re-adding a name: the old aura lets everything go first, and the new
    // one starts without modifications or weapon.
    emitter->addAura("cloud", true, Game3DModel::models, false, 10.0f, 0.0f);
    emitter->addAuraModification("cloud", 0, "weaponDamage", 4.0f);
    emitter->updateAuras();
    EXPECT_FLOAT_EQ(ally->weaponDamage, 4.0f);
    ally->hooks.clear();
    emitter->addAura("cloud", true, Game3DModel::models, false, 10.0f, 0.0f);
    EXPECT_EQ(ally->hooks, std::vector<std::string>{"leave:" + unit + ":cloud"});
    EXPECT_FLOAT_EQ(ally->weaponDamage, 0.0f);
    EXPECT_TRUE(emitter->getAura("cloud")->modifications.empty());
    emitter->updateAuras();
    EXPECT_EQ(last(ally->hooks), "enter:" + unit + ":cloud");
    EXPECT_EQ(ally->getAuraCount("cloud"), 1);

    // Removal lets go of the models and releases the weapon; unknown names
    // change nothing.
    auto* hostile = fighter(2, 0.0f, 1.0f);
    GameWeapon* weapon = hitWeapon(1.0f);
    emitter->addAura("spikes", false, Game3DModel::models, false, 10.0f, 0.0f);
    GameWeapon* first = hitWeapon(1.0f);
    emitter->setAuraWeapon("spikes", first, 0.5f);
    // A new weapon releases the one held before, deferred.
    emitter->setAuraWeapon("spikes", weapon, 0.5f);
    EXPECT_TRUE(first->isReleased());
    EXPECT_FALSE(weapon->isReleased());
    EXPECT_EQ(weapon->useKind, GameWeapon::kAuraWeapon);
    emitter->addAura("timed", true, Game3DModel::models, false, 10.0f, 5.0f);
    emitter->updateAuras();
    EXPECT_TRUE(marked(hostile, emitter, "spikes"));
    const float timeLeft = emitter->getAura("timed")->timeLeft;
    emitter->removeAura("spikes");
    EXPECT_FLOAT_EQ(emitter->getAura("timed")->timeLeft, timeLeft);
    emitter->removeAura("spikes");
    emitter->addAuraModification("spikes", 0, "weaponDamage", 1.0f);
    EXPECT_FALSE(emitter->hasAura("spikes"));
    EXPECT_FALSE(marked(hostile, emitter, "spikes"));
    EXPECT_EQ(hostile->getAuraCount("spikes"), 0);
    EXPECT_TRUE(weapon->isReleased());
    // Removing one aura runs no other: "lasting" keeps the ally, no time
    // or hits elsewhere.
    EXPECT_TRUE(marked(ally, emitter, "lasting"));
}

TEST_F(FighterAuraTest, AModelThatStopsBeingACandidateWhileInsideIsLetGo) {
    enum Loss { Dies, TurnsInvisible, JoinsTheEmitterTeamInEnemies, JoinsTheEmitterTeamInModels, DeletedAtOnce };
    for (Loss loss : {Dies, TurnsInvisible, JoinsTheEmitterTeamInEnemies, JoinsTheEmitterTeamInModels, DeletedAtOnce}) {
        AuraFighter* emitter = fighter(1, 0.0f, 0.0f);
        AuraFighter* other = fighter(1, 0.0f, 4.0f);
        AuraFighter* m = fighter(2, 3.0f, 0.0f);
        AuraFighter* stays = fighter(2, -3.0f, 0.0f);
        m->auraStackLimits["curse"] = 1;
        DataCollection* candidates =
            loss == JoinsTheEmitterTeamInModels ? Game3DModel::models : emitter->getAttackableEnemies();
        emitter->addAura("curse", false, candidates, false, 10.0f, 0.0f);
        emitter->addAuraModification("curse", 0, "weaponDamage", -2.0f);
        emitter->updateAuras();
        ASSERT_TRUE(marked(m, emitter, "curse")) << loss;
        ASSERT_FLOAT_EQ(m->weaponDamage, -2.0f);
        EXPECT_EQ(emitter->getAura("curse")->affected.size(), 2u);

        switch (loss) {
            case Dies: m->die(); break;
            case TurnsInvisible: m->beginInvisibility(); break;
            case JoinsTheEmitterTeamInEnemies:
            case JoinsTheEmitterTeamInModels: m->setTeam(1); break;
            case DeletedAtOnce: m->destroy(false); break;
        }
        emitter->updateAuras();
        EXPECT_EQ(emitter->getAura("curse")->affected.size(), 1u) << loss;
        EXPECT_TRUE(marked(stays, emitter, "curse")) << loss;
        if (loss == DeletedAtOnce) {
            emitter->destroy(false);
            other->destroy(false);
            stays->destroy(false);
            continue;
        }
        EXPECT_FALSE(marked(m, emitter, "curse")) << loss;
        EXPECT_EQ(m->getAuraCount("curse"), 0) << loss;
        EXPECT_FLOAT_EQ(m->weaponDamage, 0.0f) << loss;
        EXPECT_EQ(last(m->hooks), "leave:" + std::to_string(emitter->unitNumber) + ":curse") << loss;
        EXPECT_EQ(m->hooks.size(), 2u) << loss;
        // With its count back at 0 the stack limit lets another aura in.
        if (loss != Dies) {
            other->addAura("curse", loss == JoinsTheEmitterTeamInEnemies || loss == JoinsTheEmitterTeamInModels,
                           Game3DModel::models, false, 10.0f, 0.0f);
            other->updateAuras();
            EXPECT_TRUE(marked(m, other, "curse")) << loss;
            EXPECT_EQ(m->getAuraCount("curse"), 1) << loss;
        }
        for (AuraFighter* f : {emitter, other, m, stays}) f->destroy(false);
    }
}

TEST_F(FighterAuraTest, AModelDeletedByItsEntryHookIsLeftAlone) {
    AuraFighter* emitter = fighter(1, 0.0f, 0.0f);
    AuraFighter* gone = fighter(2, 1.0f, 0.0f);
    AuraFighter* next = fighter(2, 2.0f, 0.0f);
    gone->destroyOnEnter = true;
    emitter->addAura("cloud", false, Game3DModel::models, false, 10.0f, 0.0f);
    emitter->addAuraModification("cloud", 0, "weaponDamage", -1.0f);
    emitter->setAuraWeapon("cloud", hitWeapon(1.0f), -1.0f);
    emitter->updateAuras();
    EXPECT_EQ(next->getAuraCount("cloud"), 1);
    EXPECT_FLOAT_EQ(next->weaponDamage, -1.0f);
    emitter->updateAuras();
    EXPECT_EQ(emitter->getAura("cloud")->affected.size(), 1u);
}

TEST_F(FighterAuraTest, AnEmitterThatDiesLetsGoButKeepsItsAuras) {
    AuraFighter* emitter = fighter(1, 0.0f, 0.0f);
    AuraFighter* ally = fighter(1, 1.0f, 0.0f);
    AuraFighter* enemy = fighter(2, -1.0f, 0.0f);
    emitter->addAura("bless", true, Game3DModel::models, true, 10.0f, 0.0f);
    emitter->addAura("cloud", false, Game3DModel::models, false, 10.0f, 0.0f);
    GameWeapon* weapon = hitWeapon(1.0f);
    emitter->setAuraWeapon("cloud", weapon, 0.0f);
    emitter->updateAuras();
    ASSERT_TRUE(marked(ally, emitter, "bless"));
    ASSERT_TRUE(marked(enemy, emitter, "cloud"));
    emitter->die();
    emitter->updateAuras();
    EXPECT_FALSE(marked(ally, emitter, "bless"));
    EXPECT_FALSE(marked(emitter, emitter, "bless"));
    EXPECT_FALSE(marked(enemy, emitter, "cloud"));
    EXPECT_TRUE(emitter->hasAura("bless"));
    EXPECT_TRUE(emitter->hasAura("cloud"));
    EXPECT_FLOAT_EQ(enemy->hp, 1000.0f);

    // Deleted with its fighter: models let go and the weapon released.
    AuraFighter* second = fighter(1, 0.0f, 1.0f);
    second->addAura("bless", true, Game3DModel::models, false, 10.0f, 0.0f);
    GameWeapon* other = hitWeapon(1.0f);
    second->addAura("cloud", false, Game3DModel::models, false, 10.0f, 0.0f);
    second->setAuraWeapon("cloud", other, 0.0f);
    second->updateAuras();
    ASSERT_EQ(ally->getAuraCount("bless"), 1);
    second->destroy(false);
    EXPECT_EQ(ally->getAuraCount("bless"), 0);
    EXPECT_EQ(enemy->getAuraCount("cloud"), 0);
    EXPECT_TRUE(other->isReleased());
}

}  // namespace
}  // namespace keld
