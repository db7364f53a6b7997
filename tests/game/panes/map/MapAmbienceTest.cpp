// The map's clouds and birds on a plain map: a content object and an image
// the map's size, the local stream seeded. The clouds' textures, stretch,
// keys and border; a cloud that drifted off replaced from the left; the
// flock's size cap, formation and heading; the parallax pivots; the flocks
// over 1,000 frames; and the synchronised stream never touched.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/core/animation/Animation.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/math/Random.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/scene/model/Model.h"
#include "game/panes/map/MapAmbience.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {
namespace mapambiencetest {

constexpr float kMapWidth = 900.0f;
constexpr float kMapHeight = 600.0f;
constexpr int kCloudWidth = 256;
constexpr int kCloudHeight = 128;

float never() { return 1.0e9f; }
float thirtyFrames() { return 30.0f; }

class MapAmbienceTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        for (const char* name : {"pvrc_clouds1.pvr", "pvrc_clouds2.pvr", "pvrc_clouds3.pvr"}) {
            addTexture(name, kCloudWidth, kCloudHeight);
        }
        addTexture("pvrc_cloud_border.pvr", 64, 64);
        content = addToLayer<DisplayObject>();
        content->width = kMapWidth;
        content->height = kMapHeight;
        image = add<Sprite>(content);
        image->setDimensions(kMapWidth, kMapHeight);
        // Stands for the markers: birds go below it, clouds above.
        marker = add<Sprite>(content);
        seedLocalRandom(7);
        ambience = std::make_unique<MapAmbience>(*content, *image);
    }

    void TearDown() override {
        ambience.reset();
        setRandomFrameRateSource(nullptr);
        UiTest::TearDown();
    }

    std::vector<Sprite*> clouds() const {
        std::vector<Sprite*> out;
        for (const auto& [key, cloud] : ambience->clouds()) out.push_back(cloud.get());
        return out;
    }
    Sprite* border() const {
        auto it = ambience->clouds().find(0.25f);
        return it == ambience->clouds().end() ? nullptr : it->second.get();
    }
    // The birds from the first made to the last: each went in directly above
    // the image, so the newest is the lowest.
    std::vector<Model*> birdsInOrder() const {
        std::vector<Model*> out;
        for (int i = content->getChildIndex(image) + 1; i < content->getNumChildren(); ++i) {
            auto* child = content->getChildAt(i);
            if (!child->isModel()) break;
            out.insert(out.begin(), static_cast<Model*>(child));
        }
        return out;
    }
    static float rateOf(DisplayObject* object, float* value) {
        Animation* a = globalAnimator().findAnimation(object, value);
        return a ? a->change() : 0.0f;
    }

    DisplayObject* content = nullptr;
    Sprite* image = nullptr;
    Sprite* marker = nullptr;
    std::unique_ptr<MapAmbience> ambience;
};

TEST_F(MapAmbienceTest, TheFirstCloudsTakeTheTexturesInTurnAndTheBorderSitsOverTheMap) {
    ambience->addClouds(true);
    ASSERT_EQ(ambience->clouds().size(), 9u);
    Sprite* edge = border();
    ASSERT_NE(edge, nullptr);
    EXPECT_FLOAT_EQ(edge->alpha, 0.8f);
    EXPECT_FLOAT_EQ(edge->width, kMapWidth * 1.25f);
    EXPECT_FLOAT_EQ(edge->height, kMapHeight * 1.25f);
    EXPECT_FLOAT_EQ(edge->x, -kMapWidth * 0.125f);
    EXPECT_FLOAT_EQ(edge->y, -kMapHeight * 0.125f + 20.0f);
    EXPECT_FALSE(globalAnimator().hasRunningAnimation(edge));
    EXPECT_EQ(edge->getTextureName(), "pvrc_cloud_border.pvr");
    // Children of the content in the order they were made.
    std::vector<Sprite*> made;
    for (int i = content->getChildIndex(marker) + 1; i < content->getNumChildren(); ++i) {
        made.push_back(static_cast<Sprite*>(content->getChildAt(i)));
    }
    ASSERT_EQ(made.size(), 9u);
    EXPECT_EQ(made.back(), edge);
    const char* textures[] = {"pvrc_clouds1.pvr", "pvrc_clouds2.pvr", "pvrc_clouds3.pvr"};
    const float stretch[] = {2.5f, 2.0f, 2.0f};
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        Sprite* cloud = made[size_t(k)];
        EXPECT_EQ(cloud->getTextureName(), textures[k % 3]);
        EXPECT_NEAR(std::fabs(cloud->scaleX) / std::fabs(cloud->scaleY), stretch[k % 3], 1e-4f);
        EXPECT_GE(std::fabs(cloud->scaleY), 0.2f);
        EXPECT_LT(std::fabs(cloud->scaleY), 0.3f);
        EXPECT_FLOAT_EQ(std::fabs(cloud->scaleZ), std::fabs(cloud->scaleY));
        EXPECT_GE(cloud->alpha, 0.35f);
        EXPECT_LT(cloud->alpha, 0.5f);
        EXPECT_GE(cloud->x, -0.1f * kMapWidth);
        EXPECT_LT(cloud->x, 1.1f * kMapWidth);
        EXPECT_GE(cloud->y, -0.1f * kMapHeight);
        EXPECT_LT(cloud->y, kMapHeight);
        EXPECT_FLOAT_EQ(cloud->pivotX, kCloudWidth * 0.5f);
        EXPECT_FLOAT_EQ(cloud->pivotY, kCloudHeight * 0.5f);
        Animation* driftX = globalAnimator().findAnimation(cloud, &cloud->x);
        ASSERT_NE(driftX, nullptr);
        EXPECT_TRUE(driftX->isContinuous());
        EXPECT_EQ(driftX->kind(), MapAmbience::kDriftKind);
        EXPECT_GE(driftX->change(), 0.05f);
        EXPECT_LT(driftX->change(), 0.2f);
    }
    for (const auto& [key, cloud] : ambience->clouds()) {
        if (cloud.get() == edge) continue;
        EXPECT_GE(key, 0.15f);
        EXPECT_LT(key, 0.16f);
    }
}

TEST_F(MapAmbienceTest, CloudsDriftRightAtTheirRateForEver) {
    ambience->addClouds(true);
    Sprite* cloud = ambience->clouds().begin()->second.get();
    const float rate = rateOf(cloud, &cloud->x);
    const float x = cloud->x, y = cloud->y;
    frames().step(60);
    EXPECT_NEAR(cloud->x - x, rate * 60.0f, 1e-3f);
    EXPECT_FLOAT_EQ(cloud->y, y);
    EXPECT_TRUE(globalAnimator().isAnimating(cloud, &cloud->x));
}

TEST_F(MapAmbienceTest, BuildingAgainReplacesEveryCloud) {
    ambience->addClouds(true);
    std::vector<TypedReference<Sprite>> old;
    for (const auto& [key, cloud] : ambience->clouds()) old.push_back(cloud);
    ambience->addClouds(true);
    EXPECT_EQ(ambience->clouds().size(), 9u);
    for (const auto& cloud : old) EXPECT_EQ(cloud->parent, nullptr);
    frames().step();
    for (const auto& cloud : old) EXPECT_EQ(cloud.get(), nullptr);
}

TEST_F(MapAmbienceTest, TwoCloudsDrawingOneKeyGetItAndItPlusAHundredth) {
    // The same draws twice over: the second cloud draws the first's key.
    seedLocalRandom(99);
    ambience->addClouds(false);
    seedLocalRandom(99);
    ambience->addClouds(false);
    ASSERT_EQ(ambience->clouds().size(), 2u);
    const float p = ambience->clouds().begin()->first;
    EXPECT_FLOAT_EQ(std::next(ambience->clouds().begin())->first, p + 0.01f);
}

TEST_F(MapAmbienceTest, ACloudPastTheRightEdgeIsReplacedByOneFromTheLeft) {
    setRandomFrameRateSource(&never);
    ambience->addClouds(true);
    Sprite* gone = ambience->clouds().begin()->second.get();
    // Its left edge just beyond the map / just inside it.
    gone->x = kMapWidth + std::fabs(gone->scaleX) * kCloudWidth * 0.5f + 0.5f;
    std::set<Sprite*> before;
    for (Sprite* cloud : clouds()) before.insert(cloud);
    ambience->updateAmbience();
    EXPECT_EQ(ambience->clouds().size(), 9u);
    EXPECT_EQ(gone->parent, nullptr);
    std::vector<Sprite*> added;
    for (Sprite* cloud : clouds()) {
        if (!before.count(cloud)) added.push_back(cloud);
    }
    ASSERT_EQ(added.size(), 1u);
    Sprite* fresh = added[0];
    // The ninth of the map's clouds: the third texture again.
    EXPECT_EQ(fresh->getTextureName(), "pvrc_clouds3.pvr");
    const float halfWidth = fresh->width * std::fabs(fresh->scaleX) * 0.5f;
    EXPECT_LE(fresh->x, -halfWidth);
    EXPECT_GT(fresh->x, -halfWidth - 10.0f);
    EXPECT_EQ(content->getChildAt(-1), fresh);
    frames().step();
    EXPECT_EQ(ambience->clouds().size(), 9u);

    Sprite* kept = fresh;
    kept->x = kMapWidth + halfWidth - 0.5f;
    ambience->updateAmbience();
    EXPECT_NE(kept->parent, nullptr);
    EXPECT_EQ(content->getChildAt(-1), kept);
}

TEST_F(MapAmbienceTest, TheMapsScrollGivesEveryCloudAndBirdAPivotOfItsKey) {
    setRandomFrameRateSource(&never);
    ambience->addClouds(true);
    ambience->addBirdFlock();
    content->setPosition(-100.0f, -50.0f, 0.0f);
    ambience->updateAmbience();
    EXPECT_FLOAT_EQ(border()->pivotX, 25.0f);
    EXPECT_FLOAT_EQ(border()->pivotY, 12.5f);
    for (const auto& [key, cloud] : ambience->clouds()) {
        EXPECT_FLOAT_EQ(cloud->pivotX, 100.0f * key);
        EXPECT_FLOAT_EQ(cloud->pivotY, 50.0f * key);
    }
    ASSERT_FALSE(ambience->birds().empty());
    for (const auto& [key, bird] : ambience->birds()) {
        EXPECT_GE(key, 0.1f);
        EXPECT_FLOAT_EQ(bird->pivotX, 100.0f * key);
        EXPECT_FLOAT_EQ(bird->pivotY, 50.0f * key);
    }
}

TEST_F(MapAmbienceTest, AFlockIsThreeToSixBirdsAndTheMapHoldsThirtyAtMost) {
    setRandomFrameRateSource(&never);
    ambience->addBirdFlock();
    const size_t first = ambience->birds().size();
    EXPECT_GE(first, 3u);
    EXPECT_LE(first, 6u);
    for (int i = 0; i < 12 && ambience->birds().size() < 30; ++i) ambience->addBirdFlock();
    ASSERT_EQ(ambience->birds().size(), 30u);
    // 30 birds: none more, and one draw only (the flock's size).
    const int32_t draws = localRandomDrawCount();
    ambience->addBirdFlock();
    EXPECT_EQ(ambience->birds().size(), 30u);
    EXPECT_EQ(localRandomDrawCount(), draws + 1);
    // 28 birds: the next flock has 2.
    std::vector<Model*> flown = birdsInOrder();
    flown[0]->x = -1000.0f;
    flown[1]->x = -1000.0f;
    ambience->updateAmbience();
    ASSERT_EQ(ambience->birds().size(), 28u);
    ambience->addBirdFlock();
    EXPECT_EQ(ambience->birds().size(), 30u);
    ambience->removeBirds();
    EXPECT_TRUE(ambience->birds().empty());
    EXPECT_EQ(birdsInOrder().size(), 0u);
}

TEST_F(MapAmbienceTest, AFlockFliesInFormationLeftAndUpFromEitherEdge) {
    std::set<bool> sides;
    for (int32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        seedLocalRandom(seed);
        ambience->removeBirds();
        frames().step();
        ambience->addBirdFlock();
        const std::vector<Model*> flock = birdsInOrder();
        ASSERT_EQ(flock.size(), ambience->birds().size());
        ASSERT_GE(flock.size(), 3u);
        const Model* leader = flock[0];
        const bool fromBelow = leader->y == -20.0f;
        sides.insert(fromBelow);
        if (fromBelow) {
            EXPECT_GT(leader->x, kMapWidth * 0.25f);
            EXPECT_LE(leader->x, kMapWidth);
        } else {
            EXPECT_FLOAT_EQ(leader->x, kMapWidth + 20.0f);
            EXPECT_GE(leader->y, 0.0f);
            EXPECT_LT(leader->y, kMapHeight * 0.75f);
        }
        for (size_t i = 0; i < flock.size(); ++i) {
            SCOPED_TRACE(i);
            Model* bird = flock[i];
            const float vx = rateOf(bird, &bird->x), vy = rateOf(bird, &bird->y);
            const float speed = std::hypot(vx, vy);
            EXPECT_LT(vx, 0.0f);
            EXPECT_GT(vy, 0.0f);
            EXPECT_GE(speed, 0.95f - 1e-4f);
            EXPECT_LT(speed, 1.05f + 1e-4f);
            EXPECT_EQ(globalAnimator().findAnimation(bird, &bird->y)->kind(), MapAmbience::kDriftKind);
            EXPECT_FLOAT_EQ(bird->rotationX, -90.0f);
            const float heading = std::atan2(vy, -vx) * 57.29578f - 90.0f;
            EXPECT_NEAR(bird->rotationY, heading, 1e-3f);
            EXPECT_FLOAT_EQ(bird->scaleX, bird->scaleY);
            EXPECT_FLOAT_EQ(bird->scaleX, bird->scaleZ);
            EXPECT_GE(bird->scaleX, 0.15f);
            EXPECT_LT(bird->scaleX, 0.3f);
            EXPECT_GE(bird->playbackSpeed, 0.8f);
            EXPECT_LT(bird->playbackSpeed, 1.1f);
            EXPECT_TRUE(bird->playing);
            EXPECT_EQ(bird->z, 0.0f);
            // Further back along the flight, alternately right and left.
            const float dy = vy / speed;
            const float back = (leader->y - bird->y) / dy;
            const float across = bird->x - leader->x;
            if (i == 0) {
                EXPECT_EQ(across, 0.0f);
                continue;
            }
            EXPECT_GE(back, 8.0f * float(i) - 1e-3f);
            EXPECT_LT(back, 10.0f * float(i) + 1e-3f);
            const float steps = float(i / 2);
            if (i % 2 == 1) {
                EXPECT_LE(across, -8.0f * steps + 1e-3f);
                EXPECT_GE(across, -10.0f * steps - 1e-3f);
            } else {
                EXPECT_GE(across, 8.0f * steps - 1e-3f);
                EXPECT_LT(across, 10.0f * steps + 1e-3f);
            }
        }
        // Below the markers and the clouds, above the map.
        EXPECT_EQ(content->getChildIndex(marker), content->getChildIndex(image) + int(flock.size()) + 1);
    }
    EXPECT_EQ(sides.size(), 2u);
}

TEST_F(MapAmbienceTest, BirdsThatLeftTheMapGo) {
    setRandomFrameRateSource(&never);
    struct Case {
        float x, y;
        bool kept;
    };
    // A bird of no size here: its edges are its position.
    const Case cases[] = {{-0.5f, 300.0f, false}, {0.0f, 300.0f, true},          {450.0f, 300.0f, true},
                          {2000.0f, 300.0f, true}, {450.0f, kMapHeight, true},   {450.0f, kMapHeight + 0.5f, false},
                          {450.0f, -500.0f, true}, {-1.0f, kMapHeight + 1.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        ambience->removeBirds();
        ambience->addBirdFlock();
        Model* bird = birdsInOrder()[0];
        bird->width = bird->height = 0.0f;
        bird->setPosition(c.x, c.y, 0.0f);
        const size_t count = ambience->birds().size();
        ambience->updateAmbience();
        EXPECT_EQ(bird->parent != nullptr, c.kept);
        EXPECT_EQ(ambience->birds().size(), c.kept ? count : count - 1);
    }
}

TEST_F(MapAmbienceTest, FramesBringAboutAnEighthOfAFlockASecondAndNoSynchronisedDraw) {
    setRandomFrameRateSource(&thirtyFrames);
    seedRandom(5);
    const int32_t synced = syncRandomDrawCount();
    ambience->addClouds(true);
    ambience->addBirdFlock();
    // A resize: new clouds, the birds replaced by a flock.
    content->width = image->width = 480.0f;
    content->height = image->height = 360.0f;
    ambience->addClouds(true);
    ambience->removeBirds();
    ambience->addBirdFlock();
    const int32_t flocks = ambience->flocksStarted();
    for (int i = 0; i < 1000; ++i) {
        frames().step();
        ambience->updateAmbience();
    }
    // 1,000 frames are 33.3 s: about 4 flocks; this seed brings 2.
    EXPECT_EQ(ambience->flocksStarted() - flocks, 2);
    EXPECT_EQ(ambience->clouds().size(), 9u);
    EXPECT_EQ(syncRandomDrawCount(), synced);
}

}  // namespace mapambiencetest
}  // namespace
}  // namespace keld::testing
