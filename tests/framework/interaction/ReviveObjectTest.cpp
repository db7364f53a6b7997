#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/GameNetwork.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/object/ApplicationEvents.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/data/DataCollection.h"
#include "engine/particles/Effect.h"
#include "engine/scene/primitive/Cylinder.h"
#include "framework/interaction/Game3DReviveObject.h"
#include "tests/support/FighterEffectsDouble.h"
#include "tests/support/FighterHarness.h"
#include "tests/support/ServiceDoubles.h"

namespace keld {
namespace {

// Players by number; the local player's number.
class ReviveNetwork : public IGameNetwork {
public:
    int localPlayerNumber() override { return local; }
    GameNetworkPlayer* findPlayerByNumber(int number, bool includeDeparted) override {
        widerSearch = includeDeparted;
        for (GameNetworkPlayer& p : players) {
            if (p.playerNumber == number) return &p;
        }
        return nullptr;
    }
    int local = 1;
    bool widerSearch = false;
    std::vector<GameNetworkPlayer> players;
};

// The HUD's side: events 928 (with the time left then pending) and 929.
class ReviveEventLog : public Object {
public:
    ReviveEventLog() {
        applicationEvents().addEventListener(Game3DReviveObject::kReviveCountdown,
                                             SpecificFunctor<ReviveEventLog, Event*>(this, &ReviveEventLog::on));
        applicationEvents().addEventListener(Game3DReviveObject::kReviveEnded,
                                             SpecificFunctor<ReviveEventLog, Event*>(this, &ReviveEventLog::on));
    }
    ~ReviveEventLog() override { applicationEvents().removeEventListenersOf(this); }
    void on(Event* e) {
        types.push_back(e->type);
        if (auto* data = dynamic_cast<DataEvent*>(e); data && e->type == Game3DReviveObject::kReviveCountdown) {
            remaining.push_back(data->getFloat("timeRemaining"));
            pending.push_back(marker ? globalDelayObject().delayTimeLeft(
                                           SpecificFunctor(marker, &Game3DInteractiveModel::expire))
                                     : -1.0f);
        }
    }
    int count(int type) const { return int(std::count(types.begin(), types.end(), type)); }
    Game3DInteractiveModel* marker = nullptr;
    std::vector<int> types;
    std::vector<float> remaining;
    std::vector<float> pending;
};

class ReviveObjectTest : public ::testing::Test {
protected:
    ReviveObjectTest() { setTopLayerInterface(&top); }
    ~ReviveObjectTest() override { setTopLayerInterface(nullptr); }

    Game3DModel* character(int32_t team, float x, float z, int32_t player) {
        Game3DModel* f = h.spawn(team, x, z);
        f->endStun();
        f->removeAfterDeath = 0;
        f->animateDeath = 0;
        f->playerNumber = player;
        return f;
    }
    Game3DReviveObject* marker(Game3DModel* f, bool ally) {
        DataCollection* teammates = Game3DModel::models->filterByInt("team", f->team)->filterByInt("dead", 0);
        auto* m = new Game3DReviveObject(f, teammates, ally);
        h.world().addChild(m);
        events.marker = m;
        return m;
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const std::string& c : top.calls) {
            if (c.rfind("message ", 0) == 0) out.push_back(c);
        }
        return out;
    }
    // Frames until the condition holds (at most limit); -1 when it never does.
    template <class Condition>
    int stepUntil(Condition done, int limit) {
        for (int i = 1; i <= limit; ++i) {
            h.step(1);
            if (done()) return i;
        }
        return -1;
    }

    ReviveNetwork* network = new ReviveNetwork();
    test::FighterHarness h{4, 30.0f, network, nullptr};
    test::RecordingTopLayer top;
    ReviveEventLog events;
};

constexpr const char* kAllyMessageTail = " is dead, stand near his body to revive him! -1 2.0";

TEST_F(ReviveObjectTest, ConstructionSettings) {
    Game3DModel* down = character(1, 0, 0, 2);
    Game3DReviveObject* m = marker(down, true);
    EXPECT_EQ(m->getClassName(), "Game3DReviveObject");
    EXPECT_FLOAT_EQ(m->triggerRadius, 80.0f);
    EXPECT_FLOAT_EQ(m->activationDelay, 10.0f);
    EXPECT_FLOAT_EQ(m->height, 1200.0f);
    EXPECT_FLOAT_EQ(m->scanInterval, 0.25f);
    EXPECT_FLOAT_EQ(m->reviveHealthFraction, 0.5f);
    EXPECT_EQ(m->showShadow, 0);
    EXPECT_EQ(m->removeAfterDeath, 0);
    EXPECT_TRUE(m->scanWhileActive);
    EXPECT_TRUE(m->showSphere);
    EXPECT_TRUE(m->ally);
    EXPECT_FALSE(m->isInputEnabled());
    EXPECT_NE(m->triggerCollection, nullptr);
    EXPECT_EQ(m->revivedFighter, down);
    m->die();
    EXPECT_EQ(m->dead, 0);
    // Nothing happens while the character lives.
    h.step(10);
    EXPECT_FALSE(m->isInputEnabled());
    EXPECT_FALSE(m->announced);
    EXPECT_TRUE(top.calls.empty());
    EXPECT_FLOAT_EQ(m->x, down->x);
}

TEST_F(ReviveObjectTest, WithoutALivingTeammateTheDeathIsAnnouncedButNoColumnShows) {
    test::RecordingFighterEffects effects;
    Game3DModel* down = character(1, 0, 0, 2);
    character(2, 30, 0, 3);  // another team
    Game3DReviveObject* m = marker(down, true);
    m->addAuraLayer(3, 1.9f, 2.0f, 3.0f);
    down->die();
    h.step(3);
    EXPECT_TRUE(m->isInputEnabled());
    EXPECT_TRUE(m->announced);
    EXPECT_EQ(messages(), std::vector<std::string>{std::string("message Your ally") + kAllyMessageTail});
    EXPECT_EQ(m->reviveSphere, nullptr);
    EXPECT_EQ(m->reviveAura, nullptr);
    EXPECT_TRUE(effects.callsNamed("makeAuraEffect").empty());
    h.step(30);
    EXPECT_EQ(messages().size(), 1u);
    EXPECT_FALSE(m->reviving);
}

TEST_F(ReviveObjectTest, WhoIsToldOfTheDeath) {
    struct Case {
        const char* what;
        bool ally;
        int32_t player;
        bool controlledDead;
        int ended;
        size_t messageCount;
    };
    for (const Case c : {Case{"ally", true, 2, false, 0, 1}, Case{"own character", false, 1, false, 1, 0},
                         Case{"other team", false, 3, false, 0, 0}, Case{"local dead", true, 2, true, 0, 0},
                         Case{"local dead, own", true, 1, true, 1, 0}}) {
        SCOPED_TRACE(c.what);
        top.calls.clear();
        events.types.clear();
        Game3DModel* me = character(5, 150, 150, 1);
        h.world().setControlledCharacter(me);
        if (c.controlledDead) me->die();
        Game3DModel* down = character(1, 0, 0, c.player);
        Game3DReviveObject* m = marker(down, c.ally);
        down->die();
        h.step(20);
        EXPECT_EQ(events.count(Game3DReviveObject::kReviveEnded), c.ended);
        EXPECT_EQ(messages().size(), c.messageCount);
        EXPECT_TRUE(m->announced);
        m->destroy();
        down->destroy();
        me->destroy();
    }
}

TEST_F(ReviveObjectTest, TheMessageNamesThePlayerAsPlainText) {
    struct Case {
        const char* name;
        std::string shown;
    };
    for (const Case& c : {Case{"Bob", "Bob"}, Case{"[{x}]", "({x})"},
                          Case{"[color=#ff0000]x[/color]", "(color=#ff0000)x(/color)"}, Case{"", "Your ally"}}) {
        SCOPED_TRACE(c.name);
        top.calls.clear();
        network->players.clear();
        GameNetworkPlayer p;
        p.playerNumber = 2;
        p.displayName = c.name;
        network->players.push_back(p);
        Game3DModel* down = character(1, 0, 0, 2);
        Game3DReviveObject* m = marker(down, true);
        down->die();
        h.step(2);
        EXPECT_EQ(messages(), std::vector<std::string>{"message " + c.shown + kAllyMessageTail});
        EXPECT_TRUE(network->widerSearch);
        m->destroy();
        down->destroy();
    }
}

TEST_F(ReviveObjectTest, ATeammateNearbyForTenSecondsRevivesWithHalfHealth) {
    test::RecordingFighterEffects effects;
    Game3DModel* down = character(1, 0, 0, 2);
    down->maxHp = 200.0f;
    Game3DModel* helper = character(1, 60, 0, 3);
    Game3DReviveObject* m = marker(down, true);
    m->addAuraLayer(4, 1.5f, -2.7f, 3.0f);
    m->addAuraLayer(6, 0.0f, 0.0f, 0.0f);
    down->die();
    const int started = stepUntil([&] { return m->reviving; }, 20);
    ASSERT_GT(started, 0);
    EXPECT_EQ(m->interactor.get(), helper);
    EXPECT_EQ(down->dead, 1);

    // The aura and the column show while the character lies there.
    ASSERT_NE(m->reviveAura, nullptr);
    ASSERT_NE(m->reviveSphere, nullptr);
    EXPECT_EQ(effects.auraSizes, std::vector<float>{2.0f});
    EXPECT_EQ(m->reviveAura->parent, &h.world());
    EXPECT_EQ(m->reviveSphere->parent, &h.world());
    const auto layers = effects.callsNamed("addAura");
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(effects.auraNames, (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(layers[0].args, (std::vector<float>{4, 1, -2, 3, 2.0f, 999999.0f, -1.0f}));
    EXPECT_EQ(layers[0].effect, m->reviveAura);

    const int revived = stepUntil([&] { return down->dead == 0; }, 400);
    // 10 s at 30 frames a second, counted from the activation's frame.
    EXPECT_GE(revived, 299);
    EXPECT_LE(revived, 301);
    EXPECT_FLOAT_EQ(down->hp, 100.0f);
    EXPECT_EQ(down->actionState, Game3DModel::ACTION_GETTING_UP);
    EXPECT_EQ(down->currentAnimationName(), "getup");
    EXPECT_GT(down->stunTime, 0.0f);
    EXPECT_EQ(down->stunShown, 0);
    EXPECT_FALSE(m->isInputEnabled());
    EXPECT_FALSE(m->reviving);
    EXPECT_FALSE(m->active);
    EXPECT_EQ(events.types.back(), Game3DReviveObject::kReviveEnded);
    EXPECT_FALSE(globalDelayObject().hasDelayedCall(SpecificFunctor(m, &Game3DInteractiveModel::expire)));

    // The next update hides the effects; the column stays for next time.
    h.step(2);
    EXPECT_FALSE(m->announced);
    EXPECT_EQ(effects.callsNamed("removeAllAuras").size(), 1u);
    EXPECT_NE(m->reviveSphere, nullptr);
    EXPECT_EQ(down->targetable, 1);
    EXPECT_EQ(m->getIntProperty("targetable"), 0);
}

TEST_F(ReviveObjectTest, TheCompletionStunsForTheGetupLength) {
    Game3DModel* down = character(1, 0, 0, 2);
    down->maxHp = 200.0f;
    Game3DReviveObject* m = marker(down, true);
    down->die();
    h.step(1);
    m->expire();
    EXPECT_EQ(down->dead, 0);
    EXPECT_FLOAT_EQ(down->hp, 100.0f);
    EXPECT_EQ(down->currentAnimationName(), "getup");
    EXPECT_FLOAT_EQ(down->stunTime, down->getAnimationDuration(""));
    EXPECT_GT(down->stunTime, 0.0f);
    EXPECT_FALSE(m->isInputEnabled());
}

TEST_F(ReviveObjectTest, CountdownEveryUpdateWithThePendingTimeLeft) {
    Game3DModel* down = character(1, 0, 0, 2);
    character(1, 40, 0, 3);
    Game3DReviveObject* m = marker(down, true);
    down->die();
    ASSERT_GT(stepUntil([&] { return m->reviving; }, 20), 0);
    const size_t before = events.remaining.size();
    h.step(30);
    ASSERT_EQ(events.remaining.size(), before + 30);
    for (size_t i = before; i < events.remaining.size(); ++i) {
        EXPECT_FLOAT_EQ(events.remaining[i], events.pending[i]) << i;
        if (i > before) EXPECT_LT(events.remaining[i], events.remaining[i - 1]);
    }
    EXPECT_NEAR(events.remaining.back(), 9.0f, 0.1f);
}

TEST_F(ReviveObjectTest, LeavingAfterNineSecondsCancelsAndTheNextNeedsTen) {
    Game3DModel* down = character(1, 0, 0, 2);
    Game3DModel* first = character(1, 50, 0, 3);
    Game3DModel* second = character(1, -190, 0, 4);
    Game3DReviveObject* m = marker(down, true);
    down->die();
    ASSERT_GT(stepUntil([&] { return m->reviving; }, 20), 0);
    EXPECT_EQ(m->interactor.get(), first);
    h.step(270);
    first->setPosition(190, first->y, 0);
    const int ended = stepUntil([&] { return !m->reviving; }, 10);
    ASSERT_GT(ended, 0);
    EXPECT_EQ(events.types.back(), Game3DReviveObject::kReviveEnded);
    EXPECT_FALSE(globalDelayObject().hasDelayedCall(SpecificFunctor(m, &Game3DInteractiveModel::expire)));
    h.step(60);
    EXPECT_EQ(down->dead, 1);

    second->setPosition(-50, second->y, 0);
    ASSERT_GT(stepUntil([&] { return m->reviving; }, 10), 0);
    EXPECT_EQ(m->interactor.get(), second);
    const int revived = stepUntil([&] { return down->dead == 0; }, 400);
    EXPECT_GE(revived, 299);
    EXPECT_LE(revived, 301);
}

TEST_F(ReviveObjectTest, ADyingOrDeletedHelperEndsTheRevive) {
    for (bool deleted : {false, true}) {
        SCOPED_TRACE(deleted);
        Game3DModel* down = character(1, 0, 0, 2);
        Game3DModel* helper = character(1, 50, 0, 3);
        Game3DReviveObject* m = marker(down, true);
        down->die();
        ASSERT_GT(stepUntil([&] { return m->reviving; }, 20), 0);
        const int endedBefore = events.count(Game3DReviveObject::kReviveEnded);
        if (deleted) {
            helper->destroy();
        } else {
            helper->die();
        }
        h.step(1);
        EXPECT_FALSE(m->reviving);
        EXPECT_EQ(events.count(Game3DReviveObject::kReviveEnded), endedBefore + 1);
        EXPECT_TRUE(m->isInputEnabled());
        m->destroy();
        down->destroy();
        if (!deleted) helper->destroy();
    }
}

TEST_F(ReviveObjectTest, ActivateWithADelayStillTakesTenSeconds) {
    Game3DModel* down = character(1, 0, 0, 2);
    Game3DReviveObject* m = marker(down, true);
    EXPECT_TRUE(m->activate(5.0f));
    EXPECT_TRUE(m->reviving);
    EXPECT_FLOAT_EQ(m->activationDelay, 10.0f);
    EXPECT_FLOAT_EQ(globalDelayObject().delayTimeLeft(SpecificFunctor(m, &Game3DInteractiveModel::expire)), 10.0f);
    EXPECT_FALSE(m->activate(5.0f));
    m->deactivate(0.0f);
}

TEST_F(ReviveObjectTest, AForgottenOrDeletedCharacterLeavesTheMarkerInert) {
    for (bool deleted : {false, true}) {
        SCOPED_TRACE(deleted);
        test::RecordingFighterEffects effects;
        Game3DModel* down = character(1, 0, 0, 2);
        character(1, 50, 0, 3);
        Game3DReviveObject* m = marker(down, true);
        m->addAuraLayer(1, 1, 1, 1);
        down->die();
        ASSERT_GT(stepUntil([&] { return m->reviving; }, 20), 0);
        if (deleted) {
            down->destroy();
        } else {
            m->setRevivedFighter(nullptr);
        }
        EXPECT_EQ(m->revivedFighter, nullptr);
        h.step(1);
        EXPECT_FALSE(m->active);
        EXPECT_FALSE(m->reviving);
        EXPECT_FALSE(m->isInputEnabled());
        EXPECT_FALSE(effects.callsNamed("removeAllAuras").empty());
        const size_t endedEvents = size_t(events.count(Game3DReviveObject::kReviveEnded));
        h.step(400);
        EXPECT_FALSE(m->active);
        EXPECT_EQ(size_t(events.count(Game3DReviveObject::kReviveEnded)), endedEvents);
        if (!deleted) EXPECT_EQ(down->dead, 1);
        m->destroy();
        if (!deleted) down->destroy();
    }
}

TEST_F(ReviveObjectTest, TheColumnFadesInSpinsAndFadesOut) {
    Game3DModel* down = character(1, 0, 0, 2);
    character(1, 50, 0, 3);
    Game3DReviveObject* m = marker(down, true);
    m->showSphere = true;
    down->die();
    ASSERT_GT(stepUntil([&] { return m->reviveSphere != nullptr; }, 5), 0);
    Cylinder* column = m->reviveSphere;
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->capTop, 1);
    EXPECT_EQ(column->capBottom, 1);
    EXPECT_FLOAT_EQ(column->height, 1200.0f);
    const float startAngle = column->rotationY;
    h.step(45);
    EXPECT_NEAR(column->alpha, 0.5f, 1e-4f);
    EXPECT_NEAR(column->scaleY, 1.0f, 1e-4f);
    EXPECT_NEAR(column->rotationY - startAngle, 135.0f, 3.5f);
    EXPECT_FLOAT_EQ(column->x, down->x);
    m->expire();
    h.step(20);
    EXPECT_NEAR(column->alpha, 0.0f, 1e-4f);
    EXPECT_NEAR(column->scaleY, 0.0f, 1e-4f);
    EXPECT_EQ(column->parent, &h.world());
}

// A scripted battle: a character of each side falls at turn 5; a teammate
// stands by the first, nobody by the second. Run from the device of a
// player on either side, the checksums of every turn agree.
std::vector<int32_t> reviveBattleChecksums(int localPlayer, bool& revived) {
    auto* network = new ReviveNetwork();
    network->local = localPlayer;
    test::FighterHarness h(11, 30.0f, network, nullptr);
    test::RecordingTopLayer top;
    setTopLayerInterface(&top);
    constexpr int kFall = 50;
    h.actions().on(kFall, [](const LockstepAction&, Game3DModel* f) { f->die(); });
    Game3DModel* characters[3] = {};
    const int32_t teams[3] = {1, 1, 2};
    const float xs[3] = {0.0f, 60.0f, -120.0f};
    for (int i = 0; i < 3; ++i) {
        Game3DModel* f = h.spawn(teams[i], xs[i], 0.0f);
        f->endStun();
        f->removeAfterDeath = 0;
        f->animateDeath = 0;
        f->playerNumber = i + 1;
        characters[i] = f;
    }
    Game3DModel* controlled = characters[localPlayer - 1];
    h.world().setControlledCharacter(controlled);
    for (Game3DModel* c : characters) {
        DataCollection* teammates = Game3DModel::models->filterByInt("team", c->team)->filterByInt("dead", 0);
        const bool ally = c != controlled && c->team == controlled->team;
        h.world().addChild(new Game3DReviveObject(c, teammates, ally));
    }
    h.actions().script("5 1 50 " + std::to_string(characters[0]->unitNumber) + "\n5 3 50 " +
                       std::to_string(characters[2]->unitNumber));
    h.step(360);
    revived = characters[0]->dead == 0 && characters[2]->dead != 0;
    setTopLayerInterface(nullptr);
    return h.checksums();
}

TEST(ReviveDeterminism, EitherSideSeesTheSameRevive) {
    bool revivedOnFirst = false, revivedOnThird = false;
    const std::vector<int32_t> first = reviveBattleChecksums(1, revivedOnFirst);
    const std::vector<int32_t> third = reviveBattleChecksums(3, revivedOnThird);
    EXPECT_TRUE(revivedOnFirst);
    EXPECT_TRUE(revivedOnThird);
    ASSERT_GT(first.size(), 300u);
    EXPECT_EQ(first, third);
}

}  // namespace
}  // namespace keld
