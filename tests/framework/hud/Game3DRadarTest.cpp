// The battle radar on a UI layer: which fighters get a dot, where, in which
// colour and size, the turn with the camera, the pooled dots, the tap event
// and a range that shows nothing.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/object/ApplicationEvents.h"
#include "engine/core/object/Event.h"
#include "engine/data/DataCollection.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/scene/Camera.h"
#include "engine/ui/windows/UILayer2D.h"
#include "framework/battle/Game3DEnvironment.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/hud/Game3DRadar.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {

class RadarTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        auto* ui = new UILayer2D();
        layer = ui;
        application->set2DLayer(ui);
        deleteDeferredObjects();
        own = fighter(1, 0.0f, 0.0f);
        radar = addToLayer<Game3DRadar>(own, nullptr, 400.0f);
        radar->setPosition(100.0f, 100.0f, 0.0f);
    }
    void TearDown() override {
        radar = nullptr;
        UiTest::TearDown();
        fighters.clear();
    }

    Game3DModel* fighter(int32_t team, float x, float z) {
        fighters.push_back(std::make_unique<Game3DModel>());
        Game3DModel* f = fighters.back().get();
        f->setIntProperty("team", team);
        f->setPosition(x, 0.0f, z);
        return f;
    }
    std::vector<Sprite*> shown() const {
        std::vector<Sprite*> dots;
        for (Sprite* dot : radar->blips) {
            if (dot->alpha > 0.0f) dots.push_back(dot);
        }
        return dots;
    }

    std::vector<std::unique_ptr<Game3DModel>> fighters;
    Game3DModel* own = nullptr;
    Game3DRadar* radar = nullptr;
};

TEST_F(RadarTest, BoxAndDotLayerAreCentredParts) {
    EXPECT_EQ(radar->width, 80.0f);
    EXPECT_EQ(radar->height, 80.0f);
    ASSERT_NE(radar->background(), nullptr);
    EXPECT_EQ(radar->background()->getColor(), 0x444444);
    EXPECT_FLOAT_EQ(radar->background()->alpha, 0.8f);
    Sprite* dots = radar->blipLayer();
    ASSERT_NE(dots, nullptr);
    EXPECT_EQ(radar->getChildById(Game3DRadar::kBlipLayerId), dots);
    EXPECT_EQ(dots->x, 40.0f);
    EXPECT_EQ(dots->y, 40.0f);
    EXPECT_EQ(dots->width, 80.0f);
    EXPECT_EQ(dots->pivotX, 40.0f);
    EXPECT_EQ(dots->pivotY, 40.0f);
    // The button takes its size from the box.
    radar->setChildColorAlpha(UIComponent::kBackgroundId, 0x444444, 0.8f, 120.0f, 60.0f);
    EXPECT_EQ(dots->x, 60.0f);
    EXPECT_EQ(dots->y, 30.0f);
}

TEST_F(RadarTest, ShowsFightersUpToTheRangeInclusive) {
    struct Case {
        float x, z;
        bool shown;
    };
    const Case cases[] = {{400.0f, 0.0f, true},   {401.0f, 0.0f, false},  {0.0f, -400.0f, true},
                          {240.0f, 320.0f, true}, {240.0f, 321.0f, false}, {-399.0f, 0.0f, true}};
    for (const Case& c : cases) {
        Game3DModel* other = fighter(2, c.x, c.z);
        radar->refresh();
        // The character's own dot and, when in range, the other's.
        EXPECT_EQ(shown().size(), c.shown ? 2u : 1u) << c.x << ", " << c.z;
        fighters.pop_back();
        (void)other;
    }
}

TEST_F(RadarTest, DotSitsAtTheScaledOffsetFromTheCharacter) {
    own->setPosition(50.0f, 0.0f, 50.0f);
    Game3DModel* other = fighter(2, 250.0f, -50.0f);
    radar->refresh();
    ASSERT_EQ(shown().size(), 2u);
    // Own dot at the centre; the other 200 right and 100 on: (20, 10).
    EXPECT_EQ(shown()[0]->x, 0.0f);
    EXPECT_EQ(shown()[0]->y, 0.0f);
    EXPECT_FLOAT_EQ(shown()[1]->x, 20.0f);
    EXPECT_FLOAT_EQ(shown()[1]->y, 10.0f);
    EXPECT_EQ(shown()[1]->width, 4.0f);
    EXPECT_EQ(shown()[1]->height, 4.0f);
    (void)other;
}

TEST_F(RadarTest, DeadHiddenAndUntargetableFightersGetNoDot) {
    Game3DModel* dead = fighter(2, 10.0f, 0.0f);
    dead->setIntProperty("dead", 1);
    Game3DModel* hidden = fighter(2, 20.0f, 0.0f);
    hidden->hiddenFromRadar = 1;
    Game3DModel* untargetable = fighter(2, 30.0f, 0.0f);
    untargetable->setIntProperty("targetable", 0);
    fighter(2, 40.0f, 0.0f);
    radar->refresh();
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_FLOAT_EQ(shown()[1]->x, 4.0f);
}

TEST_F(RadarTest, GivenCandidatesReplaceTheTargetableFighters) {
    DataCollection only;
    Game3DModel* listed = fighter(2, 100.0f, 0.0f);
    fighter(2, 200.0f, 0.0f);
    only.add(listed);
    auto* narrow = addToLayer<Game3DRadar>(own, &only, 400.0f);
    narrow->refresh();
    ASSERT_EQ(narrow->blips.size(), 1u);
    EXPECT_FLOAT_EQ(narrow->blips[0]->x, 10.0f);
    narrow->destroy();
}

TEST_F(RadarTest, ColoursByRadarColourTeamMapAndTeam) {
    struct Case {
        int32_t team;
        int32_t radarColor;
        bool listOwnTeam;
        int32_t expected;
    };
    const Case cases[] = {
        {1, -1, false, 0x00AA00},               // own team
        {1, -1, true, 0x123456},                // own team listed in the map
        {2, -1, false, 0xAA0000},               // another team
        {Game3DModel::NO_TEAM, -1, false, 0xAAAAAA},
        {3, -1, false, 0x0000FF},               // a listed team
        {2, 0x00FFEE, false, 0x00FFEE},         // its own colour wins
        {2, 0, false, 0x000000},
    };
    for (const Case& c : cases) {
        radar->teamColors = {{3, 0x0000FFu}};
        if (c.listOwnTeam) radar->teamColors[1] = 0x123456u;
        Game3DModel* other = fighter(c.team, 0.0f, 100.0f);
        other->radarColor = c.radarColor;
        radar->refresh();
        ASSERT_EQ(shown().size(), 2u);
        EXPECT_EQ(shown()[1]->getColor(), c.expected) << c.team << " " << c.radarColor;
        EXPECT_EQ(shown()[0]->getColor(), c.listOwnTeam ? 0x123456 : 0x00AA00);
        fighters.pop_back();
    }
}

TEST_F(RadarTest, OwnDotIsMadeButInvisibleWithoutShowOwnBlip) {
    fighter(2, 0.0f, 100.0f);
    radar->showOwnBlip = false;
    radar->refresh();
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0]->getColor(), 0xAA0000);
    ASSERT_FALSE(radar->blips.empty());
    EXPECT_EQ(radar->blips[0]->alpha, 0.0f);
    EXPECT_EQ(radar->blips[0]->getColor(), 0x00AA00);
    radar->showOwnBlip = true;
    radar->refresh();
    EXPECT_EQ(shown().size(), 2u);
}

TEST_F(RadarTest, AttackingFighterDotIsLarger) {
    Game3DModel* other = fighter(2, 0.0f, 100.0f);
    other->attackCount = 1;
    radar->refresh();
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_FLOAT_EQ(shown()[1]->scaleX, 1.6f);
    EXPECT_FLOAT_EQ(shown()[1]->scaleY, 1.6f);
    EXPECT_FLOAT_EQ(shown()[0]->scaleX, 1.0f);
    other->attackCount = 0;
    radar->refresh();
    EXPECT_FLOAT_EQ(shown()[1]->scaleX, 1.0f);
}

TEST_F(RadarTest, TurnsAgainstTheCameraYawWithDotsUpright) {
    fighter(2, 0.0f, 100.0f);
    auto* world = new Game3DEnvironment();
    ASSERT_EQ(Game3DEnvironment::current(), world);
    ASSERT_NE(world->camera(), nullptr);
    world->camera()->setRotation(0.0f, 30.0f, 0.0f);
    radar->refresh();
    EXPECT_FLOAT_EQ(radar->blipLayer()->rotationZ, -30.0f);
    ASSERT_EQ(shown().size(), 2u);
    for (Sprite* dot : shown()) EXPECT_FLOAT_EQ(dot->rotationZ + radar->blipLayer()->rotationZ, 0.0f);
    world->destroy();
    deleteDeferredObjects();
    radar->refresh();
    EXPECT_EQ(radar->blipLayer()->rotationZ, 0.0f);
    EXPECT_EQ(shown()[1]->rotationZ, 0.0f);
}

// Where the dots land on the layer: the own dot on the box's centre, the
// other at its offset from there, turned with the camera about the centre.
TEST_F(RadarTest, DotsLandOnTheLayerAboutTheBoxCentre) {
    fighter(2, 200.0f, 0.0f);  // 20 right of the centre on the radar
    auto* world = new Game3DEnvironment();
    ASSERT_NE(world->camera(), nullptr);
    struct Case {
        float yaw;
        float otherX, otherY;  // layer units
    };
    // The box is 80 square at (100, 100): its centre (140, 140). Turned to
    // +x the camera looks at the fighter: it is ahead, up on the radar.
    const Case cases[] = {{0.0f, 160.0f, 140.0f}, {90.0f, 140.0f, 160.0f}, {-90.0f, 140.0f, 120.0f}};
    for (const Case& c : cases) {
        world->camera()->setRotation(0.0f, c.yaw, 0.0f);
        radar->refresh();
        ASSERT_EQ(shown().size(), 2u);
        const Vector3 mine = shown()[0]->localToGlobal(nullptr, false, 0.0f, 0.0f, 0.0f);
        const Vector3 other = shown()[1]->localToGlobal(nullptr, false, 0.0f, 0.0f, 0.0f);
        EXPECT_NEAR(mine.x, 140.0f, 1e-3f) << c.yaw;
        EXPECT_NEAR(mine.y, 140.0f, 1e-3f) << c.yaw;
        EXPECT_NEAR(other.x, c.otherX, 1e-3f) << c.yaw;
        EXPECT_NEAR(other.y, c.otherY, 1e-3f) << c.yaw;
    }
    world->destroy();
    deleteDeferredObjects();
}

TEST_F(RadarTest, DotsArePooledAcrossFrames) {
    for (int i = 1; i < 20; ++i) fighter(2, float(i), 0.0f);
    radar->refresh();
    EXPECT_EQ(shown().size(), 20u);
    ASSERT_EQ(radar->blips.size(), 20u);
    const std::vector<Sprite*> first = radar->blips;
    fighters.resize(5);
    radar->refresh();
    EXPECT_EQ(shown().size(), 5u);
    EXPECT_EQ(radar->blips, first);
    for (int i = 5; i < 20; ++i) fighter(2, float(i), 0.0f);
    radar->refresh();
    EXPECT_EQ(shown().size(), 20u);
    EXPECT_EQ(radar->blips, first);
}

TEST_F(RadarTest, RefreshRunsEveryFrame) {
    fighter(2, 0.0f, 100.0f);
    frames().step();
    EXPECT_EQ(shown().size(), 2u);
}

TEST_F(RadarTest, RangeOfZeroOrLessShowsNothing) {
    fighter(2, 0.0f, 0.0f);
    fighter(2, 10.0f, 0.0f);
    radar->refresh();
    EXPECT_EQ(shown().size(), 3u);
    for (float r : {0.0f, -5.0f}) {
        radar->range = r;
        radar->refresh();
        EXPECT_TRUE(shown().empty()) << r;
    }
}

TEST_F(RadarTest, DeletedCharacterShowsNothing) {
    fighter(2, 10.0f, 0.0f);
    radar->refresh();
    EXPECT_EQ(shown().size(), 2u);
    fighters.erase(fighters.begin());
    EXPECT_EQ(radar->getCharacter(), nullptr);
    radar->refresh();
    EXPECT_TRUE(shown().empty());
}

TEST_F(RadarTest, BlipTextureDressesOldAndNewDots) {
    addTexture("blip.png", 8, 8);
    radar->refresh();
    ASSERT_EQ(radar->blips.size(), 1u);
    radar->setBlipTexture("blip.png");
    EXPECT_EQ(radar->blips[0]->width, 8.0f);
    EXPECT_EQ(radar->blips[0]->pivotX, 4.0f);
    fighter(2, 10.0f, 0.0f);
    radar->refresh();
    ASSERT_EQ(radar->blips.size(), 2u);
    EXPECT_EQ(radar->blips[1]->width, 8.0f);
}

TEST_F(RadarTest, TapDispatchesTheRadarEvent) {
    int taps = 0;
    struct Counter : Object {
        int* count = nullptr;
        void on(Event*) { ++*count; }
    } counter;
    counter.count = &taps;
    applicationEvents().addEventListener(Game3DRadar::RADAR_TAPPED,
                                         SpecificFunctor<Counter, Event*>(&counter, &Counter::on));
    route(makePress(140.0f, 140.0f));
    route(makeTap(140.0f, 140.0f));
    route(makeRelease(140.0f, 140.0f));
    applicationEvents().removeEventListenersOf(&counter);
    EXPECT_EQ(taps, 1);
}

}  // namespace
}  // namespace keld::testing
