// Projectile rains, the cast light, copies of an ability, Steadfast
// Defense's held position, Treeman Retinue's summons and refusal, and a
// scripted battle of every ability run twice from one seed.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/math/Random.h"
#include "engine/data/DataCollection.h"
#include "engine/display/Layer3D.h"
#include "engine/scene/model/Model.h"
#include "framework/projectiles/Game3DProjectile.h"
#include "framework/teams/GameTeam.h"
#include "game/abilities/AbilityTable.h"
#include "game/abilities/SVAbility.h"
#include "game/data/SVData.h"
#include "game/equipment/Equipment.h"
#include "support/FrameworkTestSupport.h"
#include "support/GameDoubles.h"
#include "support/ServiceDoubles.h"
#include "support/TeamDoubles.h"

namespace keld {
namespace {

// A fighter that keeps the calls the rain and summon tests read, and counts
// the hits it takes instead of showing them (a shown hit makes text in a
// battle without a renderer).
class RainFighter : public test::AbilityCombatant {
public:
    void onHitByWeapon(GameWeapon*, Game3DModel*, float, float, float) override { ++hits; }
    void applyAIType(int32_t type) override {
        appliedAI.push_back(type);
        AbilityCombatant::applyAIType(type);
    }
    void playRandomSound(bool) override { calls.push_back("sound"); }
    void getUp() override {
        calls.push_back("getUp");
        AbilityCombatant::getUp();
    }
    int hits = 0;
    std::vector<int32_t> appliedAI;
};

// Ground 50 units up wherever a ray comes down.
class RaisedGround : public Model {
public:
    float raycast(const float start[3], const float direction[3], float hitOut[3], bool, KeldModel*, int32_t,
                  bool) override {
        if (direction[1] >= 0.0f || start[1] < 50.0f) return -1.0f;
        hitOut[0] = start[0];
        hitOut[1] = 50.0f;
        hitOut[2] = start[2];
        return start[1] - 50.0f;
    }
};

// The battle world with an aim point and, when set, a ground.
class RainWorld : public test::HeroOnlyWorld {
public:
    Model* groundModel() override { return ground; }
    Vector3 getAimPoint(Game3DModel*) override { return aim; }
    Model* ground = nullptr;
    Vector3 aim{0.0f, 0.0f, 0.0f};
};

// The battle's services with real 3D projectiles and a plain layer.
class RainServices : public test::AbilityBattleServices {
public:
    explicit RainServices(Layer* layerIn) : layer(layerIn) {}
    Object* createProjectile(GameWeapon* weapon) override {
        auto* p = new Game3DProjectile(weapon);
        projectiles.emplace_back(p);
        return p;
    }
    Layer* battleLayer() override { return layer; }
    Layer* layer;
    std::vector<TypedReference<Game3DProjectile>> projectiles;
};

// A unit record whose building is refused while at its limit.
class DryadRecord : public SVData {
public:
    DryadRecord() : SVData(1098) {}
    bool canBuild(int32_t team, int32_t player) override {
        askedSquad = squadMembers;
        askedPlayer = player;
        if (!atLimit) return true;
        refusalMessage = "Your retinue is complete!";
        return false;
    }
    bool atLimit = true;
    float askedSquad = 0.0f;
    int32_t askedPlayer = -1;
};

class SVAbilityRainTest : public ::testing::Test {
protected:
    SVAbilityRainTest() {
        Game3DModel::models = &collection;
        services.makeUnit = [](int32_t) { return new RainFighter; };
        owner = fighter(1, 0.0f, 0.0f);
    }
    ~SVAbilityRainTest() override {
        for (auto& p : services.projectiles) {
            if (Game3DProjectile* left = p.get()) left->destroy();
        }
        for (auto& f : fighters) f->interruptAttack(false);
        abilities.clear();
        Game3DModel::models = keptModels_;
        for (GameTeam* t : teams) t->destroy();
    }
    // A fighter of the team at (x, z), 10 of 10 hp, in the collection and
    // the layer.
    RainFighter* fighter(int32_t team, float x, float z) {
        fighters.push_back(std::make_unique<RainFighter>());
        RainFighter* f = fighters.back().get();
        f->team = team;
        f->x = x;
        f->z = z;
        f->maxHp = 10.0f;
        f->hp = 10.0f;
        collection.add(f);
        layer.addChild(f);
        return f;
    }
    // Kept here, so a test that stops early still lets go of its fighters
    // before its abilities go.
    SVAbility* ability(int32_t id, int32_t level = 1) {
        abilities.push_back(std::make_unique<SVAbility>(id, level));
        SVAbility* a = abilities.back().get();
        a->setOwner(owner);
        a->ownerModel.reset(owner);
        return a;
    }
    // The end point of the projectile's tween of the value; NAN without one.
    static float tweenEnd(Game3DProjectile* p, const float* value) {
        Animation* a = globalAnimator().findAnimation(p, value);
        return a ? a->endValue() : NAN;
    }

    test::SimStepper sim;
    test::SyncDraws draws;
    test::TestGameState state;
    test::TestCampaign campaignDouble;
    test::RecordingTopLayer top;
    test::TopLayerScope topScope{&top};
    test::TeamGameDouble game;
    test::TeamGameScope gameScope{&game};
    RainWorld world;
    test::RecordingGameEffects effects;
    Layer3D layer;
    RainServices services{&layer};
    DataCollection collection;
    std::vector<std::unique_ptr<RainFighter>> fighters;
    std::vector<GameTeam*> teams;
    RainFighter* owner = nullptr;
    std::vector<std::unique_ptr<SVAbility>> abilities;

private:
    DataCollection* keptModels_ = Game3DModel::models;
};

TEST_F(SVAbilityRainTest, LightningFallsAroundTheWalkingCaster) {
    auto a = ability(112);
    ASSERT_FLOAT_EQ(a->getStat("param1"), 8.0f);
    ASSERT_FLOAT_EQ(a->getStat("param2"), 300.0f);
    world.aim = {5000.0f, 0.0f, 5000.0f};
    const int32_t before = draws.count();
    a->applyEffect();
    std::vector<int> frames;
    size_t seen = 0;
    for (int frame = 0; frame < 300; ++frame) {
        while (seen < services.projectiles.size()) {
            Game3DProjectile* p = services.projectiles[seen++].get();
            ASSERT_NE(p, nullptr);
            frames.push_back(frame);
            EXPECT_EQ(p->weapon->projectileRef, 17);
            EXPECT_EQ(p->flightMode, 4);
            EXPECT_TRUE(p->collideWithGround);
            EXPECT_FLOAT_EQ(p->radius, 0.0f);
            EXPECT_FLOAT_EQ(p->y, 1000.0f) << "dropped from above";
            // Straight down, around the caster where it stands now.
            EXPECT_FLOAT_EQ(tweenEnd(p, &p->x), p->x);
            const float dx = p->x - owner->x;
            const float dz = p->z - owner->z;
            EXPECT_LE(dx * dx + dz * dz, 300.0f * 300.0f + 1.0f);
        }
        sim.frames(1);
        owner->x += 20.0f;
    }
    ASSERT_EQ(frames.size(), 8u);
    for (size_t i = 1; i < frames.size(); ++i) {
        const int gap = frames[i] - frames[i - 1];
        EXPECT_GE(gap, 24 - 1) << i;
        EXPECT_LE(gap, 30 + 1) << i;
    }
    EXPECT_EQ(draws.count() - before, 47);
    EXPECT_EQ(a->projectileRef, -1) << "its own attack shoots nothing";
    EXPECT_FLOAT_EQ(a->getStat("counter"), 0.0f);
    sim.frames(10);
    for (auto& p : services.projectiles) EXPECT_EQ(p.get(), nullptr) << "landed and gone";
}

TEST_F(SVAbilityRainTest, RainsDrawInTheirOrderAndFallFromTheirSpread) {
    struct Row {
        int32_t id;
        float count;
        int32_t draws;
        int32_t model;
        bool spreads;
        float fallLow, fallHigh;
        int gapLow, gapHigh;  // frames at 30 a second
    };
    for (const Row& r :
         {Row{100, 5, 29, 6, true, 0.6f, 1.0f, 12, 18}, Row{101, 10, 69, 8, false, 0.75f, 1.6f, 12, 18}}) {
        SCOPED_TRACE(r.id);
        services.projectiles.clear();
        auto a = ability(r.id);
        a->setStat("param1", r.count);
        a->setStat("param2", 200.0f);
        world.aim = {300.0f, 0.0f, -100.0f};
        const int32_t before = draws.count();
        a->applyEffect();
        ASSERT_EQ(services.projectiles.size(), 1u);
        Game3DProjectile* first = services.projectiles[0].get();
        const float endX = tweenEnd(first, &first->x);
        const float endZ = tweenEnd(first, &first->z);
        const float ringX = endX - 300.0f;
        const float ringZ = endZ + 100.0f;
        EXPECT_LE(ringX * ringX + ringZ * ringZ, 200.0f * 200.0f + 1.0f);
        EXPECT_EQ(first->weapon->projectileRef, r.model);
        if (r.spreads) {
            EXPECT_LE(std::fabs(first->x - endX), 200.0f);
        } else {
            EXPECT_FLOAT_EQ(first->x, endX);
            EXPECT_FLOAT_EQ(first->z, endZ);
        }
        Animation* fall = globalAnimator().findAnimation(first, &first->y);
        ASSERT_NE(fall, nullptr);
        EXPECT_GE(fall->duration(), r.fallLow - 1e-4f);
        EXPECT_LE(fall->duration(), r.fallHigh + 1e-4f);
        size_t seen = 1;
        int last = 0;
        for (int frame = 1; frame < 30 * 10; ++frame) {
            sim.frames(1);
            if (services.projectiles.size() == seen) continue;
            ++seen;
            EXPECT_GE(frame - last, r.gapLow - 1);
            EXPECT_LE(frame - last, r.gapHigh + 1);
            last = frame;
        }
        EXPECT_EQ(services.projectiles.size(), static_cast<size_t>(r.count));
        EXPECT_EQ(draws.count() - before, r.draws);
    }
}

TEST_F(SVAbilityRainTest, TheRainLandsOnTheGroundBelowItsPoint) {
    RaisedGround ground;
    world.ground = &ground;
    auto a = ability(101);
    a->setStat("param1", 1.0f);
    a->applyEffect();
    ASSERT_EQ(services.projectiles.size(), 1u);
    Game3DProjectile* p = services.projectiles[0].get();
    EXPECT_FLOAT_EQ(p->y, 1050.0f);
    EXPECT_FLOAT_EQ(tweenEnd(p, &p->y), 50.0f);
    world.ground = nullptr;
}

TEST_F(SVAbilityRainTest, BarrageRainsOnlyWhereItsArrowStrikes) {
    auto* bow = new Equipment;
    bow->baseType = Equipment::kRightHand;
    bow->family = 6;
    auto* arrow = new SVWeapon;
    arrow->projectileRef = 44;
    bow->weapon.reset(arrow);
    owner->equipped["rhand"] = bow;
    auto a = ability(129);
    a->setStat("manaCost", 0.0f);
    ASSERT_TRUE(a->canUse());
    a->use();
    const float arrows = a->getStat("param1");
    ASSERT_GT(arrows, 1.0f);
    EXPECT_FLOAT_EQ(a->getStat("counter"), arrows);
    sim.seconds(5.0f);
    EXPECT_TRUE(services.projectiles.empty()) << "an arrow that never hits starts no rain";

    // The arrow strikes.
    a->effectPoint = {100.0f, 0.0f, 100.0f};
    a->onLaunch();
    ASSERT_EQ(services.projectiles.size(), 1u);
    EXPECT_FLOAT_EQ(services.projectiles[0]->radius, 2.0f) << "doubled";
    sim.seconds(arrows * 0.3f + 1.5f);
    EXPECT_EQ(services.projectiles.size(), static_cast<size_t>(arrows));
    EXPECT_EQ(a->projectileRef, 44) << "the bow's arrow stays";
    a->stopUse();
    owner->interruptAttack(false);
    owner->equipped.clear();
    bow->destroy();
}

TEST_F(SVAbilityRainTest, OtherAbilitiesLaunchNothing) {
    for (int32_t id : {102, 106, 139}) {
        auto a = ability(id);
        const float counter = a->getStat("counter");
        a->onLaunch();
        EXPECT_TRUE(services.projectiles.empty());
        EXPECT_FLOAT_EQ(a->getStat("counter"), counter);
    }
}

TEST_F(SVAbilityRainTest, TheCastLightSwellsAndGoesHalfASecondAfterTheLastFade) {
    auto a = ability(106);
    a->setEffectDelay(1.0f);
    a->shotEffectColor = {255.0f, 128.4f, 300.0f};
    a->onStartDelay();
    Light* light = a->castLight.get();
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->layer(), &layer);
    EXPECT_EQ(light->type(), Light::Point);
    EXPECT_FLOAT_EQ(light->brightness, 0.0f);
    EXPECT_EQ(light->color[1], 128);
    EXPECT_EQ(light->color[2], 255);
    a->onStartDelay();
    EXPECT_EQ(a->castLight.get(), light) << "one light per cast";
    sim.seconds(1.0f);
    EXPECT_FLOAT_EQ(light->brightness, 1.0f) << "swollen over the charge time";

    a->onEffect();
    sim.seconds(0.3f);
    a->stopUse();
    sim.seconds(0.4f);
    EXPECT_NE(a->castLight.get(), nullptr) << "0.7 s after the first fade, 0.4 s after the second";
    if (Light* fading = a->castLight.get()) EXPECT_LT(fading->brightness, 1.0f);
    sim.seconds(0.2f);
    EXPECT_EQ(a->castLight.get(), nullptr);
    EXPECT_EQ(layer.attachedLightCount(), 0);
    owner->interruptAttack(false);

    // Without a battle layer no light is made.
    services.layer = nullptr;
    auto b = ability(106);
    b->onStartDelay();
    EXPECT_EQ(b->castLight.get(), nullptr);
    services.layer = &layer;
    owner->interruptAttack(false);
}

TEST_F(SVAbilityRainTest, AnAbilityGoneMidCastTakesItsLight) {
    auto a = ability(106);
    a->onStartDelay();
    ASSERT_EQ(layer.attachedLightCount(), 1);
    owner->interruptAttack(false);
    abilities.clear();
    EXPECT_EQ(layer.attachedLightCount(), 0);
    sim.seconds(1.0f);
}

TEST_F(SVAbilityRainTest, ACopyIsTheSameAbilityWithItsUseValues) {
    auto a = ability(129, 2);
    a->setDamage(7.0f, 9.0f);
    a->setStat("force", 12.0f);
    a->setStat("range", 640.0f);
    a->setStat("counter", 4.0f);
    a->projectileRef = 44;
    a->projectileType = 805;
    a->projectileSpeed = 3.0f;
    std::unique_ptr<GameWeapon> copy(a->newWeapon(a));
    auto* clone = dynamic_cast<SVAbility*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->abilityId(), 129);
    EXPECT_EQ(clone->level, 2);
    EXPECT_EQ(clone->getWielder(), owner);
    EXPECT_FLOAT_EQ(clone->getStat("minDamage"), 7.0f);
    EXPECT_FLOAT_EQ(clone->getStat("maxDamage"), 9.0f);
    EXPECT_FLOAT_EQ(clone->getStat("force"), 12.0f);
    EXPECT_FLOAT_EQ(clone->getStat("range"), 640.0f);
    EXPECT_FLOAT_EQ(clone->getStat("counter"), 4.0f);
    EXPECT_EQ(clone->projectileRef, 44);
    EXPECT_EQ(clone->projectileType, 805);
    EXPECT_FLOAT_EQ(clone->projectileSpeed, 3.0f);
    EXPECT_EQ(clone->getName(), a->getName());
    clone->setOwner(nullptr);

    // Any other template is copied as a weapon.
    SVWeapon sword;
    std::unique_ptr<GameWeapon> plain(a->newWeapon(&sword));
    EXPECT_EQ(dynamic_cast<SVAbility*>(plain.get()), nullptr);
    EXPECT_NE(dynamic_cast<SVWeapon*>(plain.get()), nullptr);
}

TEST_F(SVAbilityRainTest, SteadfastDefenseHoldsArmedUnitsThenGivesTheirAIBack) {
    RainFighter* armed = fighter(1, 50.0f, 0.0f);
    RainFighter* unarmed = fighter(1, 60.0f, 0.0f);
    RainFighter* ailess = fighter(1, 70.0f, 0.0f);
    RainFighter* gone = fighter(1, 80.0f, 0.0f);
    for (RainFighter* f : {armed, gone, ailess}) f->armed = 1;
    for (RainFighter* f : {armed, unarmed, gone}) f->ai = 3;
    auto a = ability(125);
    a->setStat("range", 200.0f);
    a->setStat("duration", 5.0f);
    a->applyEffect();
    EXPECT_EQ(armed->appliedAI, std::vector<int32_t>{0});
    EXPECT_EQ(armed->aiType(), 3) << "kept, not applied";
    EXPECT_TRUE(unarmed->appliedAI.empty());
    EXPECT_TRUE(ailess->appliedAI.empty());
    // A unit deleted meanwhile is skipped.
    collection.remove(gone);
    fighters.erase(fighters.begin() + 4);
    sim.seconds(4.9f);
    EXPECT_EQ(armed->appliedAI.size(), 1u);
    sim.seconds(0.2f);
    EXPECT_EQ(armed->appliedAI, (std::vector<int32_t>{0, 3}));
}

TEST_F(SVAbilityRainTest, TreemanRetinueRisesInTheBattleAndIsHeardByItsSide) {
    for (int32_t local : {1, 2}) {
        SCOPED_TRACE(local);
        state.local = local;
        services.units.clear();
        auto a = ability(135, 2);
        a->applyEffect();
        ASSERT_EQ(services.units.size(), 2u);
        for (auto& unit : services.units) {
            auto* dryad = static_cast<RainFighter*>(unit.get());
            EXPECT_EQ(dryad->parent, &layer);
            std::vector<std::string> expected = {"addAI 13 300 500 100", "setState 102", "getUp"};
            if (local == 1) expected.insert(expected.begin(), "sound");
            EXPECT_EQ(dryad->calls, expected);
        }
    }
}

TEST_F(SVAbilityRainTest, TheTurretStandsInTheBattle) {
    auto a = ability(118, 2);
    a->applyEffect();
    ASSERT_EQ(services.units.size(), 1u);
    EXPECT_EQ(services.units.front()->parent, &layer);
}

TEST_F(SVAbilityRainTest, TreemanRetinueIsRefusedByItsRecordOneMemberAtATime) {
    DryadRecord record;
    record.squadMembers = 3.0f;
    state.teamData[{1, 1098}] = &record;
    owner->playerOwner = 2;
    world.hero = owner;
    for (bool atLimit : {true, false}) {
        SCOPED_TRACE(atLimit);
        record.atLimit = atLimit;
        top.calls.clear();
        auto a = ability(135, 1);
        a->setStat("manaCost", 0.0f);
        EXPECT_EQ(a->canUse(), !atLimit);
        EXPECT_FLOAT_EQ(record.askedSquad, 1.0f);
        EXPECT_EQ(record.askedPlayer, 2);
        EXPECT_FLOAT_EQ(record.squadMembers, 3.0f) << "restored";
        EXPECT_EQ(top.calls, atLimit ? std::vector<std::string>{"message Your retinue is complete! 102 2.0"}
                                     : std::vector<std::string>{});
    }
    state.teamData.clear();
}

// --- The scripted battle -------------------------------------------------------

// Every ability of the table used in turn by one hero among allies and
// enemies, its rains and timed effects run out; the text of every draw
// count and fighter's values afterwards.
std::string runEveryAbility(int32_t seed, bool recordEffects) {
    std::ostringstream out;
    test::SimStepper sim;
    test::SyncDraws draws(seed);
    test::TestGameState state;
    test::TestCampaign campaignDouble;
    test::RecordingTopLayer top;
    test::TopLayerScope topScope{&top};
    test::TeamGameDouble game;
    test::TeamGameScope gameScope{&game};
    RainWorld world;
    std::unique_ptr<test::RecordingGameEffects> effects;
    if (recordEffects) effects = std::make_unique<test::RecordingGameEffects>();
    Layer3D layer;
    RainServices services{&layer};
    services.makeUnit = [](int32_t) { return new RainFighter; };
    DataCollection collection;
    DataCollection* keptModels = Game3DModel::models;
    Game3DModel::models = &collection;
    std::vector<std::unique_ptr<RainFighter>> fighters;
    auto fighter = [&](int32_t team, float x, float z) {
        fighters.push_back(std::make_unique<RainFighter>());
        RainFighter* f = fighters.back().get();
        f->team = team;
        f->x = x;
        f->z = z;
        f->maxHp = f->hp = 200.0f;
        f->armed = 1;
        f->ai = 2;
        f->attackCount = 1;
        collection.add(f);
        layer.addChild(f);
        return f;
    };
    RainFighter* hero = fighter(1, 0.0f, 0.0f);
    fighter(1, 80.0f, 40.0f);
    for (int i = 0; i < 3; ++i) fighter(2, 60.0f + 50.0f * float(i), -30.0f * float(i));
    world.aim = {120.0f, 0.0f, 0.0f};

    std::vector<std::unique_ptr<SVAbility>> used;
    for (int32_t id = 100; id <= 140; ++id) {
        if (!ability_table::findEntry(id)) continue;
        auto a = std::make_unique<SVAbility>(id, 2);
        a->setOwner(hero);
        a->ownerModel.reset(hero);
        hero->manaValue = 50.0f;
        a->onStartDelay();
        a->onStart();
        a->onEffect();
        if (id == 129) {
            a->effectPoint = {100.0f, 0.0f, 0.0f};
            a->setStat("counter", a->getStat("param1"));
            a->onLaunch();
        }
        a->stopUse();
        hero->interruptAttack(false);
        sim.seconds(0.5f);
        out << id << ": " << draws.count() << "\n";
        used.push_back(std::move(a));
    }
    sim.seconds(45.0f);
    out << "end: " << draws.count() << " projectiles " << services.projectiles.size() << " units "
        << services.units.size() << "\n";
    for (auto& f : fighters) {
        out << f->hp << " " << f->x << " " << f->z << " " << f->getStat("defenseStat") << " "
            << f->getStat("damageStat") << " " << f->getStat("armorStat") << " " << f->hits << " " << f->aiType()
            << "\n";
    }
    for (auto& a : used) {
        a->removeSummons();
        a->setOwner(nullptr);
    }
    for (auto& p : services.projectiles) {
        if (Game3DProjectile* left = p.get()) left->destroy();
    }
    for (auto& f : fighters) f->interruptAttack(false);
    used.clear();
    services.units.clear();
    fighters.clear();
    Game3DModel::models = keptModels;
    return out.str();
}

TEST(SVAbilityScriptedBattle, EveryAbilityTwiceFromOneSeedAgrees) {
    const std::string first = runEveryAbility(77, true);
    EXPECT_EQ(runEveryAbility(77, true), first);
    EXPECT_EQ(runEveryAbility(77, false), first) << "the effects seam changes nothing";
    EXPECT_NE(first.find("end: "), std::string::npos);
    EXPECT_EQ(first.find(" projectiles 0 "), std::string::npos) << "the rains fell";
    EXPECT_EQ(first.find(" units 0\n"), std::string::npos) << "the summons came";
}

}  // namespace
}  // namespace keld
