// The fighter's weapon: the attack animation among numbered variants (one
// synchronised draw), the lockstep delay of a player's effects in a versus
// match, the area hit at a point, the fighter's table of active timed
// skills, the owner taken as fighter only when it is one, the cone strike,
// and the trace lines and checksum of one use's stages.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/app/GameNetwork.h"
#include "engine/core/math/Random.h"
#include "engine/data/DataCollection.h"
#include "framework/weapons/Game3DWeapon.h"
#include "support/FighterHarness.h"

namespace keld {
namespace {

using test::FighterHarness;

// A fighter whose body has exactly the named clips.
class ClipFighter : public Game3DModel {
public:
    explicit ClipFighter(std::set<std::string> names) : Game3DModel("", 0), clips(std::move(names)) {}
    bool hasAnimationNamed(const std::string& name) const override { return clips.count(name) != 0; }
    std::set<std::string> clips;
};

// Records the hits it takes through the slot, with the weapon's range then.
class AreaTarget : public Game3DModel {
public:
    AreaTarget() : Game3DModel("", 0) {}
    void onHitByWeapon(GameWeapon* weapon, Game3DModel* attacker, float px, float py, float pz) override {
        hits.push_back({attacker, weapon->range, weapon->inAreaHit});
        if (onHit) onHit();
    }
    struct Hit {
        Game3DModel* attacker;
        float rangeThen;
        bool inAreaHit;
    };
    std::vector<Hit> hits;
    std::function<void()> onHit;
};

// Remembers the chosen animation and the next value of the stream then.
class ChoiceWeapon : public Game3DWeapon {
public:
    void onAnimationChosen(const std::string& name) override {
        chosen = name;
        nextDraw = randomFloat(0.0f, 1.0f);
    }
    std::string chosen;
    float nextDraw = -1.0f;
};

// Refreshes no order: its stages alone reach the trace and the checksum.
class QuietFighter : public Game3DModel {
public:
    QuietFighter() : Game3DModel("", 0) {}
    void refreshOrder() override {}
};

class MatchNetwork : public IGameNetwork {
public:
    bool isInMatch() override { return true; }
};

class Game3DWeaponTest : public ::testing::Test {
protected:
    ~Game3DWeaponTest() override { IGameNetwork::resetInstance(); }
    FighterHarness h{5, 60.0f};
};

TEST_F(Game3DWeaponTest, NumberedVariantsAreDrawnOnceAmongTheClipsTheBodyHas) {
    struct Row {
        std::set<std::string> clips;
        std::vector<std::string> candidates;  // empty: no draw, "attack" kept
    };
    const Row rows[] = {
        {{"attack", "attack1", "attack2", "attack4"}, {"attack", "attack1", "attack2"}},
        {{"attack1"}, {"attack1"}},
        {{"attack2"}, {}},
        {{}, {}},
    };
    for (const Row& row : rows) {
        auto* f = h.place(new ClipFighter(row.clips), 1, 0.0f, 0.0f);
        auto* w = new ChoiceWeapon();
        w->attackAnimation = "attack";
        w->animationVariants = true;
        f->addWeapon(w, false);
        for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
            seedRandom(int32_t(seed));
            ASSERT_TRUE(w->use());
            seedRandom(int32_t(seed));
            randomFloat(0.0f, 0.99f);  // the use's weighted variant, first
            std::string expected = "attack";
            // A single candidate still takes its draw.
            if (!row.candidates.empty()) expected = row.candidates[size_t(randomInt(0, int32_t(row.candidates.size()) - 1))];
            EXPECT_EQ(w->chosen, expected);
            EXPECT_EQ(w->nextDraw, randomFloat(0.0f, 1.0f)) << "draws before the choice: " << row.candidates.size();
            w->cancel();
            w->refill();
        }
        f->destroy(false);
    }
    // Without the flag the animation is the weapon's own, with no draw.
    auto* f = h.place(new ClipFighter({"attack", "attack1"}), 1, 0.0f, 0.0f);
    auto* w = new ChoiceWeapon();
    w->attackAnimation = "attack";
    f->addWeapon(w, false);
    seedRandom(9);
    ASSERT_TRUE(w->use());
    seedRandom(9);
    randomFloat(0.0f, 0.99f);
    EXPECT_EQ(w->chosen, "attack");
    EXPECT_EQ(w->nextDraw, randomFloat(0.0f, 1.0f));
}

TEST_F(Game3DWeaponTest, APlayersEffectWaitsForTheLockstepInAVersusMatch) {
    struct Row {
        const char* name;
        bool match;
        int32_t playerNumber;
        std::set<int32_t> teams;
        float effectAt;
    };
    const Row rows[] = {
        {"versus", true, 1, {1, 2}, 0.25f},
        {"own team only", true, 1, {2}, 0.2f},
        {"not in a match", false, 1, {1, 2}, 0.2f},
        {"not a player's fighter", true, 0, {1, 2}, 0.2f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        IGameNetwork::resetInstance();
        if (row.match) IGameNetwork::setInstance(new MatchNetwork());
        h.world().teams = row.teams;
        Game3DModel* f = h.spawn(2, 0.0f, 0.0f, "");
        f->playerNumber = row.playerNumber;
        auto* w = new Game3DWeapon();
        w->setEffectDelay(0.2f);
        w->extraEffectDelays() = {0.3f};
        f->addWeapon(w, false);
        ASSERT_TRUE(w->use());
        // At 60 frames a second the delay is three frames of 1/60 s.
        EXPECT_NEAR(w->timeUntilEffect(), row.effectAt, 1e-5f);
        EXPECT_EQ(w->getEffectDelay(), 0.2f);
        EXPECT_EQ(w->extraEffectDelays(), std::vector<float>{0.3f});
        f->destroy(false);
    }
}

TEST_F(Game3DWeaponTest, TheAreaHitTakesEveryoneInReachOfThePoint) {
    Game3DModel* shooter = h.spawn(1, 0.0f, 0.0f, "");
    auto* w = new Game3DWeapon();
    shooter->addWeapon(w, false);
    auto* near = h.place(new AreaTarget(), 2, 50.0f, 0.0f);
    auto* edge = h.place(new AreaTarget(), 2, 80.0f, 0.0f);
    auto* far = h.place(new AreaTarget(), 2, 81.0f, 0.0f);
    auto* shielded = h.place(new AreaTarget(), 2, 55.0f, 0.0f);
    shielded->setInvulnerable(true, false, 0.0f);
    auto* shielded2 = h.place(new AreaTarget(), 2, 56.0f, 0.0f);
    shielded2->ownInvulnerableCount = 1;
    shielded2->invulnerableCount = 0;
    auto* loose = h.place(new AreaTarget(), 2, 50.0f, 5.0f);
    loose->removeFromParent();
    w->range = 300.0f;

    // No area: nothing touched.
    EXPECT_FALSE(w->hitArea(shooter->getEnemies(), 50.0f, 0.0f, 0.0f));
    for (AreaTarget* t : {near, edge, far, shielded, shielded2, loose}) EXPECT_TRUE(t->hits.empty());
    EXPECT_EQ(w->range, 300.0f);

    w->aoe = 30.0f;
    // The first hit takes a later member out of the collection: the walk
    // does not see the change.
    near->onHit = [edge] { edge->setTeam(1); };
    EXPECT_TRUE(w->hitArea(shooter->getEnemies(), 50.0f, 0.0f, 0.0f));
    ASSERT_EQ(near->hits.size(), 1u);
    EXPECT_EQ(near->hits[0].attacker, shooter);
    EXPECT_EQ(near->hits[0].rangeThen, 30.0f);
    EXPECT_TRUE(near->hits[0].inAreaHit);
    EXPECT_EQ(edge->hits.size(), 1u);
    for (AreaTarget* t : {far, shielded, shielded2, loose}) EXPECT_TRUE(t->hits.empty());
    EXPECT_EQ(w->range, 300.0f);
    EXPECT_FALSE(w->inAreaHit);
    delete loose;

    // Nobody in reach: false; without a fighter the hit still lands.
    EXPECT_FALSE(w->hitArea(shooter->getEnemies(), -150.0f, 0.0f, 0.0f));
    shooter->removeWeapon(w);
    EXPECT_TRUE(w->hitArea(shooter->getEnemies(), 50.0f, 0.0f, 0.0f));
    EXPECT_EQ(near->hits.back().attacker, nullptr);
    w->destroy(false);
}

TEST_F(Game3DWeaponTest, TheFightersActiveSkillsFollowTheTimedSkill) {
    Game3DModel* f = h.spawn(1, 0.0f, 0.0f, "");
    auto* timed = new Game3DWeapon();
    timed->typeId = 40;
    timed->duration = 5.0f;
    auto* plain = new Game3DWeapon();
    plain->typeId = 41;
    f->addWeapon(timed, false);
    f->addWeapon(plain, false);
    EXPECT_TRUE(timed->activate());
    plain->activate();
    ASSERT_EQ(f->activeSkillsById.count(40), 1u);
    EXPECT_EQ(f->activeSkillsById[40], timed);
    EXPECT_EQ(f->activeSkillsById.count(41), 0u);
    timed->deactivate();
    EXPECT_EQ(f->activeSkillsById.count(40), 0u);

    // Ended by its own timer.
    timed->activate();
    h.step(301);
    EXPECT_EQ(f->activeSkillsById.count(40), 0u);

    // Destroyed while active: the entry goes with it, and only its own.
    auto* held = new Game3DWeapon();
    held->typeId = 42;
    held->duration = 5.0f;
    held->setOwner(f);
    held->activate();
    ASSERT_EQ(f->activeSkillsById.count(42), 1u);
    held->destroy(false);
    EXPECT_EQ(f->activeSkillsById.count(42), 0u);
    // Taken from the fighter while active: the fighter keeps no entry that
    // would dangle once the weapon is gone.
    auto* again = new Game3DWeapon();
    again->typeId = 40;
    again->duration = 5.0f;
    f->addWeapon(again, false);
    again->activate();
    ASSERT_EQ(f->activeSkillsById.count(40), 1u);
    f->removeWeapon(again);
    EXPECT_EQ(f->activeSkillsById.count(40), 0u);
    again->destroy(false);
    auto* twin = new Game3DWeapon();
    twin->typeId = 41;
    f->activeSkillsById[41] = plain;
    twin->setOwner(f);
    twin->destroy(false);
    EXPECT_EQ(f->activeSkillsById[41], plain);
}

TEST_F(Game3DWeaponTest, OnlyAFighterBecomesTheWeaponsFighter) {
    Game3DModel* f = h.spawn(1, 0.0f, 0.0f, "");
    auto* w = new Game3DWeapon();
    f->addWeapon(w, false);
    EXPECT_EQ(w->fighter.get(), f);
    EventDispatcher other;
    w->setOwner(&other);
    EXPECT_EQ(w->fighter.get(), f);
    EXPECT_EQ(w->getWielder(), &other);
    w->setOwner(f);
    // A copy takes the template's fighter.
    auto* copy = static_cast<Game3DWeapon*>(w->newWeapon(w));
    EXPECT_EQ(copy->getClassName(), "Game3DWeapon");
    EXPECT_EQ(copy->fighter.get(), f);
    copy->destroy(false);
    w->setOwner(nullptr);
    EXPECT_EQ(w->fighter.get(), nullptr);
    // Reads null once the fighter is gone.
    auto* loose = new Game3DWeapon();
    loose->setOwner(f);
    EXPECT_EQ(loose->fighter.get(), f);
    f->destroy(false);
    deleteDeferredObjects();
    EXPECT_EQ(loose->fighter.get(), nullptr);
    loose->destroy(false);
}

TEST_F(Game3DWeaponTest, AConeStrikeSetsItsArcPassCountAndDefaultDamageType) {
    Game3DWeapon w;
    w.setConeStrike(90.0f, 0.0f);
    EXPECT_TRUE(w.coneStrike);
    EXPECT_EQ(w.effectArc, 90.0f);
    EXPECT_EQ(w.shootThrough, 0.0f);
    EXPECT_EQ(w.getDamageType(), 8);
    Game3DWeapon typed;
    typed.setDamageType(3);
    typed.setConeStrike(120.0f, 1.0f);
    EXPECT_EQ(typed.getDamageType(), 3);
    EXPECT_EQ(typed.effectArc, 120.0f);
    EXPECT_EQ(typed.shootThrough, 1.0f);
}

TEST_F(Game3DWeaponTest, OneUseTracesEachStageAndOnlyTheStagesCount) {
    Game3DModel* f = h.place(new QuietFighter(), 1, 0.0f, 0.0f);
    f->endStun();
    auto* w = new Game3DWeapon();
    w->setName("axe");
    w->setConeStrike(90.0f, 0.0f);
    w->finishFollowsEffects = false;
    f->addWeapon(w, false);
    const size_t before = h.lines().size();
    const int32_t sum = h.turns().checksum();
    ASSERT_TRUE(w->use());
    const int n = f->unitNumber;
    const std::vector<std::string> expected = {
        ">> " + std::to_string(n) + ": weapon axe start delay",
        ">> " + std::to_string(n) + ": start attack delay 0.000000",
        ">> " + std::to_string(n) + ": weapon axe start",
        ">> " + std::to_string(n) + ": start attack -- 0.000000 --- chargeAttack = 0",
        ">> " + std::to_string(n) + ": weapon axe effect",
        ">> " + std::to_string(n) + ": attack effect",
        ">> " + std::to_string(n) + ": weapon axe finish",
        ">> " + std::to_string(n) + ": attack finish",
    };
    const std::vector<std::string> got(h.lines().begin() + long(before), h.lines().end());
    EXPECT_EQ(got, expected);
    EXPECT_EQ(h.turns().checksum() - sum, 4);
    EXPECT_EQ(f->attackCount, 0);
    // Nothing in the cone: a miss.
    EXPECT_FALSE(w->hitFlag);

    // Without a fighter the hooks are silent.
    f->removeWeapon(w);
    w->refill();
    const size_t quiet = h.lines().size();
    ASSERT_TRUE(w->use());
    EXPECT_EQ(h.lines().size(), quiet);
    w->destroy(false);
}

}  // namespace
}  // namespace keld
