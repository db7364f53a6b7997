// Heroes: what each race builds, what a record gives, how a hero enters a
// battle (the player's and the computer's), its count, its update's timers,
// breathing and a peer's label, and preview heroes that shift nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/app/GameNetwork.h"
#include "engine/core/object/Object.h"
#include "engine/files/BundleIndex.h"
#include "engine/files/FileLocations.h"
#include "framework/teams/GameTeam.h"
#include "game/combat/UnitAI.h"
#include "engine/particles/SingleParticleEffects.h"
#include "framework/battle/Game3DEnvironment.h"
#include "framework/behaviour/GameBehaviorRegistry.h"
#include "game/heroes/HeroData.h"
#include "game/heromodels/Hero.h"
#include "game/skills/SkillData.h"
#include "game/equipment/Equipment.h"
#include "tests/game/buildings/BuildingKit.h"
#include "tests/support/CombatHarness.h"
#include "tests/support/CombatWeapons.h"
#include "tools/combat_models/HeroModels.h"

namespace keld {
namespace {

// The skeleton body and the race parts beside the harness's bodies.
void writeHeroParts() {
    for (const auto& [name, bytes] : combatmodels::heroModelFiles()) {
        // A name the harness shares is a link to a read-only file: replaced, not written through.
        std::filesystem::remove(std::filesystem::path(File::resourceRoot()) / name);
        std::ofstream out(std::filesystem::path(File::resourceRoot()) / name, std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }
    File::scanResourceRoot();
}

class HeroTest : public ::testing::Test {
protected:
    HeroTest() {
        writeHeroParts();
        // The spawn sounds and the breathing loop, so that playing them shows.
        const std::string tone = test::wavFile(1, 22050, 16, std::string(4410, '\x10'));
        for (const char* name : {"ally_spawn1.wav", "enemy_spawn1.wav", "breathing2.wav", "sheath.wav"}) {
            std::ofstream out(std::filesystem::path(File::resourceRoot()) / name, std::ios::binary);
            out.write(tone.data(), std::streamsize(tone.size()));
        }
        File::scanResourceRoot();
        h.state.teams[3] = &side;
        h.state.teams[1] = &own;
    }
    ~HeroTest() override {
        h.state.teams.clear();
        h.asDevice(1, nullptr);
    }

    Hero* spawnHero(int32_t race, int32_t team, float px, bool player = false) {
        auto* hero = new Hero(race);
        if (player) hero->makePlayerHero();
        return h.place(hero, team, px, 0.0f);
    }
    bool playing(const std::string& name) const {
        for (const std::string& n : h.playingSounds()) {
            if (n == name) return true;
        }
        return false;
    }

    test::CombatHarness h{2150};
    GameTeam side{3, true};
    GameTeam own{1, false};
};

TEST(HeroRaceTest, EachRaceBuildsItsBodyPartsCentreAndVoices) {
    test::CombatHarness h(2151);
    writeHeroParts();
    struct Row {
        int32_t race;
        const char* body;
        float centre;
        float run;
        bool elfParts;
        size_t heavy, attack;
        const char* firstAttack;
    };
    const Row rows[] = {
        {0, "human.rkm2", 40.0f, 1.0f, false, 7, 10, "Human Elite - Attack - 01a.wav"},
        {1, "dwarf.rkm2", 30.0f, 1.0f, false, 9, 8, "Dwarf - Attack - 01a.wav"},
        {2, "elf.rkm2", 40.0f, 1.25f, true, 8, 11, "Elf - Attack- 01a.wav"},
        {100, "skeleton.rkm2", 40.0f, 1.0f, false, 7, 10, "Human Elite - Attack - 01a.wav"},
        {101, "goblin.rkm2", 40.0f, 1.25f, false, 8, 11, "Elf - Attack- 01a.wav"},
        {102, "mummy_hero.rkm2", 30.0f, 1.0f, false, 9, 8, "Dwarf - Attack - 01a.wav"},
        {3, "", 40.0f, 1.0f, false, 0, 0, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.race);
        Hero hero(r.race);
        EXPECT_EQ(hero.getClassName(), "Hero");
        EXPECT_EQ(hero.modelName, r.body);
        EXPECT_FLOAT_EQ(hero.centerOffset[1], r.centre);
        EXPECT_FLOAT_EQ(hero.runAnimSpeedMultiplier, r.run);
        EXPECT_EQ(hero.hairPart.get() != nullptr, r.elfParts);
        EXPECT_EQ(hero.earsPart.get() != nullptr, r.elfParts);
        ASSERT_EQ(hero.heavyAttackShouts.size(), r.heavy);
        ASSERT_EQ(hero.attackShouts.size(), r.attack);
        if (r.firstAttack) {
            EXPECT_EQ(hero.attackShouts.front(), r.firstAttack);
        }
        EXPECT_EQ(hero.modelTypeId, 1);
        EXPECT_EQ(hero.modelSubTypeId, 2);
        EXPECT_EQ(hero.targetTypeId, 1);
        EXPECT_FLOAT_EQ(hero.radius, 20.0f);
    }
    // The human attack list skips "01d"; the heavy one has it.
    const std::vector<std::string>& human = Hero::attackVoicesOf(0);
    EXPECT_EQ(std::count(human.begin(), human.end(), "Human Elite - Attack - 01d.wav"), 0);
    EXPECT_EQ(Hero::heavyAttackVoicesOf(0)[3], "Human Elite - Attack Heavy - 01d.wav");
    EXPECT_EQ(Hero::attackVoicesOf(2).back(), "Elf - Attack- 01k.wav");
}

TEST_F(HeroTest, ARecordGivesItsIdLevelSkillsInOrderAndZeroesStreaks) {
    HeroData record(0, false);
    record.heroId = 4711;
    record.experience = 150.0f;
    std::vector<test::TestHeroAchievement*> running;
    for (int32_t id : {1000, 1001}) {
        auto* a = dynamic_cast<test::TestHeroAchievement*>(record.achievements[id]);
        ASSERT_NE(a, nullptr);
        a->streak = 3;
        running.push_back(a);
    }
    record.clearSkills();
    auto* first = new SkillData(600, 0, 1);
    auto* skipped = new SkillData(601, 0, 1);
    auto* second = new SkillData(602, 0, 1);
    first->unlocked = 1;
    second->unlocked = 1;
    record.skills = {second, skipped, first};

    Hero hero(0);
    hero.setUpFromData(&record);
    EXPECT_EQ(hero.unitId, 4711);
    EXPECT_EQ(hero.level, 2);
    EXPECT_EQ(hero.ownsSkills, 0);
    EXPECT_NE(hero.getSkill(600), nullptr);
    EXPECT_NE(hero.getSkill(602), nullptr);
    EXPECT_EQ(hero.getSkill(601), nullptr);
    for (test::TestHeroAchievement* a : running) EXPECT_EQ(a->streak, 0);
}

TEST_F(HeroTest, ThePlayersHeroEntersQuietlyAndAnAIHeroWithEverything) {
    struct Row {
        bool player;
        int32_t draws, count;
        size_t ais;
        bool stunned;
        const char* sound;
    };
    // The AI hero's draws beyond its pause are its movement's (the hunt).
    const Row rows[] = {{true, 0, 0, 0, false, nullptr}, {false, 2, 1, 2, true, "enemy_spawn1.wav"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.player);
        Hero* hero = nullptr;
        const int32_t taken = test::CombatHarness::syncDraws([&] { hero = spawnHero(0, 3, 0.0f, r.player); });
        EXPECT_EQ(taken, r.draws);
        EXPECT_EQ(side.unitCounts[-1], r.count);
        EXPECT_EQ(hero->ais.size(), r.ais);
        EXPECT_EQ(hero->isStunned(), r.stunned);
        if (r.stunned) {
            EXPECT_GE(hero->stunTime, 0.45f);
            EXPECT_LT(hero->stunTime, 0.95f);
        }
        if (r.sound) {
            EXPECT_TRUE(playing(r.sound));
        } else {
            EXPECT_TRUE(h.playingSounds().empty());
        }
        if (!r.player) {
            ASSERT_EQ(hero->ais.size(), 2u);
            EXPECT_EQ(hero->ais[0]->type, 1);
            EXPECT_FLOAT_EQ(hero->ais[0]->params[0], 500.0f);
            EXPECT_EQ(hero->ais[1]->type, 21);
            EXPECT_FLOAT_EQ(hero->ais[1]->params[0], 0.05f);
            EXPECT_FLOAT_EQ(hero->ais[1]->params[1], 8.0f);
        }
        hero->destroy();
        deleteDeferredObjects();
        EXPECT_EQ(side.unitCounts[-1], 0);
        SoundManager::stopAll(-1, true, true);
    }
}

TEST_F(HeroTest, AKilledAIHeroGivesItsCountBackOnce) {
    Hero* hero = spawnHero(0, 3, 0.0f);
    EXPECT_EQ(side.unitCounts[-1], 1);
    hero->die();
    EXPECT_EQ(side.unitCounts[-1], 0);
    hero->die();
    hero->destroy();
    deleteDeferredObjects();
    EXPECT_EQ(side.unitCounts[-1], 0);
}

TEST_F(HeroTest, AHeroNeverSpawnedTakesNoCountAtItsEnd) {
    side.unitCounts[-1] = 2;
    delete new Hero(0);
    auto* hub = new Hero(0);
    h.state.inBattle = false;
    h.place(hub, 3, 0.0f, 0.0f);
    h.state.inBattle = true;
    hub->destroy();
    deleteDeferredObjects();
    EXPECT_EQ(side.unitCounts[-1], 2);
}

TEST_F(HeroTest, ASkeletonRisesAndAHumanPopsIn) {
    Hero* skeleton = spawnHero(100, 3, -60.0f);
    const float rest = h.groundHeight(-60.0f, 0.0f);
    EXPECT_NEAR(skeleton->y, rest - 18.0f, 1e-3f);
    Hero* human = spawnHero(0, 3, 60.0f);
    EXPECT_FLOAT_EQ(human->scaleX, 0.0f);
    h.step(12);  // 0.2 s at 60 frames a second
    EXPECT_GT(human->scaleX, 0.0f);
    h.step(12);
    EXPECT_NEAR(skeleton->y, rest, 1e-3f);
    EXPECT_NEAR(human->scaleX, 1.0f, 1e-3f);
}

TEST_F(HeroTest, AnAIHeroNearThePlayersHeroDrawsTheRingThenThePause) {
    Hero* player = spawnHero(0, 3, 0.0f, true);
    const int32_t alone = test::CombatHarness::syncDraws([&] { spawnHero(0, 3, 900.0f); });
    h.state.gameMode = 4;
    h.state.playerHeroes[{3, 0}] = player;
    Hero* hero = nullptr;
    const int32_t near = test::CombatHarness::syncDraws([&] { hero = spawnHero(0, 3, 900.0f); });
    EXPECT_EQ(near - alone, 2);  // the ring's angle and distance, before the pause
    const float dx = hero->x - player->x, dz = hero->z - player->z;
    const float d = std::sqrt(dx * dx + dz * dz);
    EXPECT_GE(d, 199.0f);
    EXPECT_LE(d, 301.0f);
    h.state.playerHeroes.clear();
    h.state.gameMode = 0;
}

TEST_F(HeroTest, AWallHeroWithoutASpotFightsWhereItWasPut) {
    auto* hero = new Hero(0);
    hero->targetTypeId = 3;
    h.place(hero, 3, 25.0f, 0.0f);
    EXPECT_EQ(hero->targetTypeId, 2);
    EXPECT_FLOAT_EQ(hero->x, 25.0f);
    EXPECT_EQ(hero->wallPost.get(), nullptr);
}

TEST_F(HeroTest, ADeadHeroCountsItsDeadTimeWhileTheBattleRuns) {
    Hero* hero = spawnHero(0, 3, 0.0f);
    hero->removeAfterDeath = 0;
    hero->die();
    hero->update();
    hero->update();
    EXPECT_NEAR(hero->deadTime, 2.0f / frameRate(), 1e-5f);
    h.state.inBattle = false;
    hero->update();
    EXPECT_FLOAT_EQ(hero->deadTime, 0.0f);
    h.state.inBattle = true;
}

TEST_F(HeroTest, TheLocalHeroBreathesHardAtFifteenPercentStamina) {
    Hero* hero = spawnHero(0, 1, 0.0f, true);
    h.asDevice(1, hero);
    hero->maxStamina = 100.0f;
    // Exactly the share (as the update computes it).
    hero->staminaPoints = 0.15f * hero->maxStamina;
    hero->staminaRecovery = 0.0f;
    hero->update();
    EXPECT_TRUE(SoundManager::isPlaying("breathing2.wav", false));
    EXPECT_EQ(hero->damageNumberColor, 0xD19494u);
    hero->staminaPoints = 16.0f;
    hero->update();
    EXPECT_FALSE(SoundManager::isPlaying("breathing2.wav", false));
    SoundManager::stopAll(-1, true, true);
}

TEST_F(HeroTest, APeersNameShowsLiterallyAndCutToThirtyTwoCharacters) {
    // A roster of one other player, number 2.
    class Roster : public IGameNetwork {
    public:
        GameNetworkPlayer other;
        int localPlayerNumber() override { return 1; }
        GameNetworkPlayer* findPlayerByNumber(int number, bool) override { return number == 2 ? &other : nullptr; }
    };
    auto* roster = new Roster;
    roster->other.playerNumber = 2;
    roster->other.displayName = "[{x}]" + std::string(40, 'n');
    IGameNetwork::setInstance(roster);
    h.state.networkBattle = true;
    Hero* hero = spawnHero(0, 3, 0.0f, true);
    hero->setPlayerOwner(2);
    hero->update();
    ASSERT_NE(hero->playerLabel.get(), nullptr);
    ASSERT_EQ(h.hud.labels.size(), 1u);
    EXPECT_EQ(h.hud.labels[0]->made, "screen 1 [{x}]" + std::string(27, 'n'));
    EXPECT_FLOAT_EQ(h.hud.labels[0]->height, 80.0f);
    // Asked once: the label is kept.
    hero->update();
    EXPECT_EQ(h.hud.labels.size(), 1u);
    h.state.networkBattle = false;
    hero->destroy();
    deleteDeferredObjects();
    IGameNetwork::resetInstance();
}

TEST(HeroLabelTest, NamesAreCutAtACharacter) {
    const std::string umlauts(40, 'x');
    EXPECT_EQ(Hero::labelName(umlauts).size(), 32u);
    std::string wide;
    for (int i = 0; i < 40; ++i) wide += "\xC3\xA4";
    EXPECT_EQ(Hero::labelName(wide), wide.substr(0, 64));
    EXPECT_EQ(Hero::labelName("short"), "short");
}

TEST_F(HeroTest, PreviewHeroesTakeNoNumberAndJoinNoCollection) {
    const int32_t next = Game3DModel::nextUnitNumber();
    const size_t members = Game3DModel::models->size();
    std::vector<Model*> previews;
    for (int32_t race : {0, 1, 2}) previews.push_back(h.services.createPreviewHero(race));
    EXPECT_EQ(Game3DModel::nextUnitNumber(), next);
    EXPECT_EQ(Game3DModel::models->size(), members);
    for (Model* p : previews) {
        auto* hero = dynamic_cast<Hero*>(p);
        ASSERT_NE(hero, nullptr);
        EXPECT_EQ(hero->unitNumber, 0);
    }
    // A fighter made afterwards takes the number it would have had.
    Hero* fighter = spawnHero(0, 3, 0.0f);
    EXPECT_EQ(fighter->unitNumber, next);
    for (Model* p : previews) p->destroy();
    deleteDeferredObjects();
}

TEST_F(HeroTest, OutsideABattleASheathableWeaponIsSheathedAtOnceOnTheFirstUpdate) {
    test::HandItems items;
    h.state.inBattle = false;
    Hero* hero = spawnHero(0, 1, 0.0f, true);
    Equipment* sword = items.make("rhand", 3);
    test::HandItems::wear(hero, sword);
    hero->updateCount = 0;
    ASSERT_EQ(hero->weaponSheathed, 0);
    hero->update();
    EXPECT_EQ(hero->weaponSheathed, 1);
    EXPECT_FALSE(playing("sheath.wav"));
    // In a battle it stays in the hand.
    h.state.inBattle = true;
    Hero* fighter = spawnHero(0, 1, 50.0f, true);
    test::HandItems::wear(fighter, items.make("rhand", 3));
    fighter->update();
    EXPECT_EQ(fighter->weaponSheathed, 0);
}

TEST(HeroWallTest, AWallHeroWithASpotStandsOnTheWallProtected) {
    test::BuildingKit k(2152);
    SVData* record = k.record(Building::kWall, 3, 1);
    auto* wall = k.build(Building::kWall, 3, 100.0f, 50.0f, record);
    k.h.state.teams[3]->addModel(wall, false);
    auto* hero = new Hero(0);
    hero->targetTypeId = 3;
    k.h.place(hero, 3, 0.0f, 0.0f);
    EXPECT_EQ(hero->targetTypeId, 3);
    EXPECT_EQ(hero->wallPost.get(), wall);
    ASSERT_FALSE(hero->ais.empty());
    EXPECT_EQ(hero->ais[0]->type, 15);
    EXPECT_FLOAT_EQ(hero->getStat("speedStat"), 0.0f);
    EXPECT_EQ(hero->occupySpace, 0);
    EXPECT_EQ(hero->wallUnitPriority, 1);
    EXPECT_FLOAT_EQ(hero->getStat("armorStat") - hero->getStatWithoutSource("armorStat", "wallProtection"), 15.0f);
    // A wall hero keeps to its wall: no chase behaviour.
    EXPECT_FALSE(hero->hasAI(1));
}

TEST_F(HeroTest, EveryHeroHearsOfANewHeroByItsTeam) {
    // The skill events each hero is sent, by code.
    class Listener : public Hero {
    public:
        using Hero::Hero;
        std::vector<int32_t> heard;
        bool applySkillToWeapon(int32_t id, Object* other, GameWeapon* weapon, float c, float d, float e) override {
            heard.push_back(id);
            return Hero::applySkillToWeapon(id, other, weapon, c, d, e);
        }
    };
    auto* friendOne = h.place(new Listener(0), 3, -100.0f, 0.0f);
    auto* foe = h.place(new Listener(0), 1, 100.0f, 0.0f);
    friendOne->heard.clear();
    foe->heard.clear();
    spawnHero(0, 3, 0.0f);
    EXPECT_EQ(friendOne->heard, (std::vector<int32_t>{629, 733}));
    EXPECT_EQ(foe->heard, (std::vector<int32_t>{635}));
}

TEST_F(HeroTest, AnotherSideOfTheLocalAlignmentIsTinted) {
    h.asDevice(1, nullptr);
    Hero* ally = spawnHero(0, 3, 0.0f);
    EXPECT_EQ(ally->getColor() & 0xFFFFFF, 0xAAAAAA);
    Hero* mine = spawnHero(0, 1, 50.0f);
    EXPECT_EQ(mine->getColor() & 0xFFFFFF, 0xFFFFFF);
    EXPECT_TRUE(playing("ally_spawn1.wav"));
}

TEST_F(HeroTest, AHeroSpawnedDuringAPauseStartsPaused) {
    GameBehaviorRegistry::pauseAll();
    Hero* hero = spawnHero(0, 3, 0.0f);
    EXPECT_NE(hero->paused, 0);
    GameBehaviorRegistry::resumeAll();
    EXPECT_EQ(hero->paused, 0);
}

TEST_F(HeroTest, AHelmetOnAPreviewHidesTheHeroesHead) {
    struct Row {
        uint8_t helmet, cover;
        float headAlpha;
    };
    for (const Row& r : {Row{1, 0, 0.0f}, Row{0, 1, 1.0f}, Row{0, 0, 1.0f}}) {
        auto* e = new Equipment();
        e->baseType = Equipment::kArmour;
        e->raceType = 0;
        e->hidesHair = r.helmet;
        e->hidesEars = r.cover;
        auto* hero = dynamic_cast<Hero*>(e->createModel(nullptr));
        ASSERT_NE(hero, nullptr);
        ASSERT_NE(hero->headPiece.get(), nullptr);
        EXPECT_FLOAT_EQ(hero->headPiece.get()->alpha, r.headAlpha) << int(r.helmet) << int(r.cover);
        EXPECT_EQ(hero->unitNumber, 0);
        hero->destroy();
        e->destroy();
        deleteDeferredObjects();
    }
}

TEST_F(HeroTest, BodyAndHeadPiecesHideEachWhenAsked) {
    Hero hero(0, true);
    auto* body = new DisplayObject();
    hero.addChild(body);
    hero.bodyPiece.reset(body);
    for (const auto& [b, head] : {std::pair{true, false}, std::pair{false, true}}) {
        body->alpha = 1.0f;
        hero.headPiece.get()->alpha = 1.0f;
        hero.setPiecesHidden(b, head);
        EXPECT_FLOAT_EQ(body->alpha, b ? 0.0f : 1.0f);
        EXPECT_FLOAT_EQ(hero.headPiece.get()->alpha, head ? 0.0f : 1.0f);
    }
}

TEST_F(HeroTest, ResettingExperienceNeedsARecord) {
    Hero bare(0);
    bare.experience = 50.0f;
    bare.resetExperience();
    EXPECT_FLOAT_EQ(bare.experience, 50.0f);
    HeroData record(0, false);
    record.experience = 250.0f;
    Hero hero(0);
    hero.setUpFromData(&record);
    hero.resetExperience();
    EXPECT_FLOAT_EQ(hero.experience, 0.0f);
}

TEST_F(HeroTest, AColouredStaffGlowsAtItsHeadUnlessTheHeroAttacks) {
    // The motes asked of the battle's shared particles, with their colour.
    class Motes : public SingleParticleEffects {
    public:
        Motes() : kept_(Game3DEnvironment::sharedNormalParticles) { Game3DEnvironment::sharedNormalParticles = this; }
        ~Motes() override { Game3DEnvironment::sharedNormalParticles = kept_; }
        void spawnBurst(uint32_t type, int32_t count, int32_t r, int32_t g, int32_t b, float size, float, float, float,
                        float, float, float, float, float) override {
            lines.push_back(std::to_string(type) + " " + std::to_string(count) + " " + std::to_string(r) + "," +
                            std::to_string(g) + "," + std::to_string(b) + " " + std::to_string(int(size)));
        }
        std::vector<std::string> lines;

    private:
        SingleParticleEffects* kept_;
    };
    test::HandItems items;
    Hero* hero = spawnHero(0, 1, 0.0f, true);
    Equipment* staff = items.make("rhand", 13);
    staff->modelName = "staff_handle01.rkm2";
    staff->extraColor = 0x3366FF;
    staff->addPiece("staffs.rkm2", "staff");
    test::HandItems::wear(hero, staff);
    Motes motes;
    hero->update();
    EXPECT_EQ(motes.lines, (std::vector<std::string>{"17 1 51,102,255 6"}));
    // No colour: no glow.
    staff->extraColor = -1;
    hero->update();
    EXPECT_EQ(motes.lines.size(), 1u);
    // Nor while attacking.
    staff->extraColor = 0x3366FF;
    hero->attackCount = 1;
    hero->update();
    EXPECT_EQ(motes.lines.size(), 1u);
    hero->attackCount = 0;
}

}  // namespace
}  // namespace keld
