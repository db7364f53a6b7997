// Achievements: progress toward a goal counting up or down (a zero divisor
// reads as reached), checkUnlock, the seven steps of an unlock and their
// doubles' records, the registry's statics, and the score's equality.
#include "framework/achievements/GameAchievement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/data/DataCollection.h"
#include "engine/data/DataManager.h"
#include "engine/sound/ISoundData.h"
#include "engine/sound/ISoundEngine.h"
#include "engine/sound/Sound.h"
#include "framework/achievements/AchievementsCollection.h"
#include "framework/achievements/GameScore.h"
#include "framework/profile/GamePlayer.h"
#include "support/ServiceDoubles.h"

namespace keld {
namespace {

const char* const kAchievementTestSound = "unlock.wav";

// A sound engine that holds one loaded sound whose plays it counts.
struct AchievementPlayedSound : Sound {
    explicit AchievementPlayedSound(int* count) : plays(count) {}
    void play() override { ++*plays; }
    int* plays;
};
struct AchievementSoundData : ISoundData {
    explicit AchievementSoundData(int* count) : ISoundData(kAchievementTestSound, false), sound(count) {}
    Sound* createInstance(bool) override { return &sound; }
    AchievementPlayedSound sound;
};
struct AchievementSoundEngine : ISoundEngine {
    explicit AchievementSoundEngine(int* count) { sounds[kAchievementTestSound] = new AchievementSoundData(count); }
    ~AchievementSoundEngine() override {
        for (auto& [name, data] : sounds) delete data;
        sounds.clear();
    }
};

struct AchievementEventLog : ReferenceObject {
    void hear(Event* event) { events.push_back(*static_cast<DataEvent*>(event)); }
    std::vector<DataEvent> events;
};

class GameAchievementTest : public ::testing::Test {
protected:
    void SetUp() override {
        DataManager::setBackgroundSave(false);
        DataManager::setIO(std::make_unique<test::CountingSaveIO>(&writes));
        DataManager::eraseAll();
        GameAchievement::destroyAll();
        deleteDeferredObjects();
        network = new test::RecordingGameNetwork;
        IGameNetwork::setInstance(network);
        setSoundEngine(new AchievementSoundEngine(&plays));
        GameAchievement::unlockSoundName() = kAchievementTestSound;
        GameAchievement::dispatcher().addEventListener(
            GameAchievement::UNLOCKED, SpecificFunctor<AchievementEventLog, Event*>(&log, &AchievementEventLog::hear));
        writes = 0;
    }
    void TearDown() override {
        GameAchievement::dispatcher().removeEventListenersOf(&log);
        GameAchievement::unlockSoundName().clear();
        GameAchievement::destroyAll();
        Profile::setSingleton(nullptr);
        Profile::setName("");
        deleteDeferredObjects();
        resetSoundEngine();
        IGameNetwork::resetInstance();
        DataManager::eraseAll();
        DataManager::resetIO();
        DataManager::setBackgroundSave(true);
    }
    // A current player named "ann" whose section takes the flags.
    static void makePlayer() {
        Profile::setSingleton(new GamePlayer);
        Profile::setName("ann");
    }
    static std::unique_ptr<GameAchievement, void (*)(GameAchievement*)> make(int32_t id) {
        return {new GameAchievement(id), [](GameAchievement* a) { a->destroy(); }};
    }

    test::RecordingGameNetwork* network = nullptr;
    int plays = 0;
    int writes = 0;
    AchievementEventLog log;
};

TEST_F(GameAchievementTest, ProgressTowardAGoal) {
    struct Row {
        const char* what;
        int32_t goal;
        bool countsUp;
        int32_t value;
        float progress;
        bool reached;
    };
    const Row rows[] = {
        {"up, under", 10, true, 4, 0.4f, false},   {"up, at", 10, true, 10, 1.0f, true},
        {"up, over", 10, true, 12, 1.0f, true},    {"down, over", 3, false, 6, 0.5f, false},
        {"down, at", 3, false, 3, 1.0f, true},     {"down, under", 3, false, 1, 1.0f, true},
        {"goal 0 at 0", 0, true, 0, 1.0f, true},   {"down to 3 from 0", 3, false, 0, 1.0f, true},
        // A zero divisor reads as 1 whatever the dividend's sign.
        {"goal 0 from below", 0, true, -5, 1.0f, false},
    };
    for (const Row& row : rows) {
        auto a = make(5);
        int32_t source = row.value;
        a->goal = row.goal;
        a->countsUp = row.countsUp;
        a->setProgressSource(&source);
        EXPECT_TRUE(a->hasGoal()) << row.what;
        EXPECT_FALSE(std::isnan(a->getProgress())) << row.what;
        EXPECT_FLOAT_EQ(a->getProgress(), row.progress) << row.what;
        EXPECT_FLOAT_EQ(a->getDisplayProgress(), row.progress) << row.what;
        EXPECT_EQ(a->isGoalReached(), row.reached) << row.what;
        EXPECT_EQ(a->canUnlock(), row.reached) << row.what;
    }
}

TEST_F(GameAchievementTest, WithoutAGoalNothingUnlocks) {
    int32_t source = 100;
    auto noGoal = make(5);
    noGoal->setProgressSource(&source);
    auto noSource = make(6);
    noSource->goal = 10;
    for (GameAchievement* a : {noGoal.get(), noSource.get()}) {
        EXPECT_FALSE(a->hasGoal());
        EXPECT_EQ(a->getProgress(), 0.0f);
        EXPECT_EQ(a->getDisplayProgress(), 0.0f);
        EXPECT_FALSE(a->checkUnlock());
        EXPECT_EQ(a->unlocked, 0);
    }
}

TEST_F(GameAchievementTest, CheckUnlockAnswersTrueOnlyOnTheCallThatUnlocks) {
    auto a = make(5);
    int32_t source = 9;
    a->goal = 10;
    a->setProgressSource(&source);
    EXPECT_FALSE(a->checkUnlock());
    source = 10;
    EXPECT_TRUE(a->checkUnlock());
    EXPECT_FALSE(a->checkUnlock());
    EXPECT_EQ(log.events.size(), 1u);
}

TEST_F(GameAchievementTest, UnlockRecordsDispatchesReportsPlaysAndShows) {
    makePlayer();
    test::RecordingTopLayer top;
    test::TopLayerScope scope(&top);
    struct Row {
        bool announce;
        std::vector<std::string> shown;
    };
    const Row rows[] = {
        {true, {"message Achievement Unlocked: First blood 513 2.0"}},
        {false, {}},
    };
    int32_t id = 40;
    for (const Row& row : rows) {
        ++id;
        auto a = make(id);
        a->announce = row.announce;
        a->idName = "FIRST_BLOOD";
        a->name = "First blood";
        a->description = "d";
        a->iconFile = "i.png";
        a->imageFile = "m.png";
        a->modelFile = "x.rkm";
        log.events.clear();
        network->calls.clear();
        top.calls.clear();
        plays = 0;
        for (int twice = 0; twice < 2; ++twice) a->unlock();

        EXPECT_EQ(a->unlocked, 1);
        EXPECT_EQ(DataManager::getValue("achievement" + std::to_string(id), "Keld.Player.ann"), "1");
        ASSERT_EQ(log.events.size(), 1u);
        const DataEvent& e = log.events[0];
        EXPECT_EQ(e.type, GameAchievement::UNLOCKED);
        EXPECT_EQ(e.getInt("type"), id);
        EXPECT_EQ(e.getString("idName"), "FIRST_BLOOD");
        EXPECT_EQ(e.getString("name"), "First blood");
        EXPECT_EQ(e.getString("description"), "d");
        EXPECT_EQ(e.getString("iconFile"), "i.png");
        EXPECT_EQ(e.getString("imageFile"), "m.png");
        EXPECT_EQ(e.getString("modelFile"), "x.rkm");
        EXPECT_EQ(network->reports(), (std::vector<std::string>{"FIRST_BLOOD 100"}));
        EXPECT_EQ(plays, 1);
        EXPECT_EQ(top.calls, row.shown);
    }
}

TEST_F(GameAchievementTest, UnlockWithoutAPlayerOrTopLayerRunsTheRest) {
    auto a = make(8);
    a->idName = "EIGHT";
    a->unlock();
    EXPECT_EQ(a->unlocked, 1);
    EXPECT_TRUE(DataManager::getValue("achievement8", Profile::kGuestSection).empty());
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(log.events.size(), 1u);
    EXPECT_EQ(network->reports(), (std::vector<std::string>{"EIGHT 100"}));
    EXPECT_EQ(plays, 1);
}

TEST_F(GameAchievementTest, AListenerThatReleasesTheAchievementLeavesTheRestWhole) {
    struct Releaser : ReferenceObject {
        GameAchievement* target = nullptr;
        void hear(Event*) {
            target->destroy();
            target = nullptr;
        }
    } releaser;
    test::RecordingTopLayer top;
    test::TopLayerScope scope(&top);
    releaser.target = new GameAchievement(9);
    releaser.target->idName = "NINE";
    releaser.target->name = "Nine";
    GameAchievement::dispatcher().addEventListener(
        GameAchievement::UNLOCKED, SpecificFunctor<Releaser, Event*>(&releaser, &Releaser::hear));
    releaser.target->unlock();
    GameAchievement::dispatcher().removeEventListenersOf(&releaser);
    EXPECT_EQ(network->reports(), (std::vector<std::string>{"NINE 100"}));
    EXPECT_EQ(top.calls, (std::vector<std::string>{"message Achievement Unlocked: Nine 513 2.0"}));
}

TEST_F(GameAchievementTest, TheRegistry) {
    EXPECT_FALSE(GameAchievement::unlockById(5));

    auto* five = new GameAchievement(5);
    GameAchievement::registerAchievement(five);
    EXPECT_TRUE(GameAchievement::unlockById(5));
    EXPECT_TRUE(GameAchievement::unlockById(5)) << "still unlocked";
    EXPECT_EQ(log.events.size(), 1u);
    GameAchievement::lockAll();
    EXPECT_EQ(five->unlocked, 0);

    // A second achievement under the id replaces the first, which is released.
    auto* again = new GameAchievement(5);
    GameAchievement::registerAchievement(again);
    EXPECT_TRUE(five->isReleased());
    EXPECT_EQ(GameAchievement::findRegistered(5), again);

    GameAchievement::registerTestAchievement();
    const auto registered = GameAchievement::registered();
    ASSERT_EQ(registered.size(), 1u);
    GameAchievement* test = registered.at(12908);
    EXPECT_EQ(test->idName, "TEST_ACHIEVEMENT");
    EXPECT_EQ(test->name, "test");
    EXPECT_EQ(test->description, "this is a test");
    EXPECT_TRUE(again->isReleased());

    // destroyAll releases deferred: the collection drops them once deleted.
    DataCollection& all = achievementsCollection();
    EXPECT_TRUE(all.contains(test));
    GameAchievement::destroyAll();
    EXPECT_TRUE(GameAchievement::registered().empty());
    EXPECT_TRUE(test->isReleased());
    deleteDeferredObjects();
    EXPECT_TRUE(all.empty());
}

TEST_F(GameAchievementTest, ANewAchievement) {
    auto a = make(3);
    EXPECT_EQ(a->getIntProperty("gameLevel"), -1);
    EXPECT_TRUE(achievementsCollection().contains(a.get()));
    EXPECT_EQ(a->goal, -1);
    EXPECT_EQ(a->parameter, -1);
    EXPECT_TRUE(a->countsUp);
    EXPECT_TRUE(a->announce);
    EXPECT_TRUE(a->name.empty());

    auto test = make(GameAchievement::kTestAchievementId);
    test->iconFile = "icon.png";
    test->modelFile = "m.rkm";
    test->name = "renamed";
    test->setUp();
    EXPECT_EQ(test->name, "test");
    EXPECT_TRUE(test->iconFile.empty());
    EXPECT_TRUE(test->modelFile.empty());
    a->name = "kept";
    a->setUp();
    EXPECT_EQ(a->name, "kept");
}

TEST(GameScoreTest, EqualOnlyWhenEveryFieldIs) {
    struct Row {
        const char* what;
        void (*change)(GameScore&);
    };
    const Row rows[] = {
        {"first value", [](GameScore& s) { s.firstValue = 2; }},
        {"second value", [](GameScore& s) { s.secondValue = 2; }},
        {"first text", [](GameScore& s) { s.firstText = "b"; }},
        {"second text longer", [](GameScore& s) { s.secondText = "bb"; }},
        {"second text, same length", [](GameScore& s) { s.secondText = "c"; }},
    };
    for (const Row& row : rows) {
        GameScore a, b;
        for (GameScore* s : {&a, &b}) {
            s->firstValue = 1;
            s->secondValue = 1;
            s->firstText = "a";
            s->secondText = "b";
        }
        EXPECT_TRUE(a.equals(b)) << row.what;
        row.change(b);
        EXPECT_FALSE(a.equals(b)) << row.what;
        EXPECT_FALSE(b.equals(a)) << row.what;
    }
    EXPECT_TRUE(GameScore::instance().equals(GameScore()));
}

}  // namespace
}  // namespace keld
