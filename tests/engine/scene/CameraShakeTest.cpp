// Camera shake on the global animator: segments, the stretch to one frame
// per segment, stopping and restarting, the eye the matrices use.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/app/Device.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/os/FrameClock.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "engine/scene/Camera.h"

namespace keld {
namespace {

class CameraShakeTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetDeviceValues();
        resetScreenMetrics();
        resetFrameClock();
        seedLocalRandom(31);
    }
    void TearDown() override {
        globalAnimator().endAll(true);
        resetFrameClock();
    }
    static void expectOffset(const Camera& camera, const float* expected, const char* what) {
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_FLOAT_EQ(camera.shakeState().offset[axis], expected[axis]) << what << " axis " << axis;
        }
    }
    // Tweens the animator runs on the camera's offset.
    static int offsetTweens(const Camera& camera) {
        int count = 0;
        for (const float& component : camera.shakeState().offset) {
            if (globalAnimator().isAnimating(&camera, &component)) ++count;
        }
        return count;
    }
};

TEST_F(CameraShakeTest, VisitsEveryPointAndComesToRest) {
    Camera camera(nullptr);
    camera.setPosition(10.0f, 20.0f, 30.0f);
    const int32_t drawsBefore = localRandomDrawCount();
    camera.shake(3, 2.0f, 0.4f);
    const CameraShake& s = camera.shakeState();
    EXPECT_TRUE(camera.isShaking());
    EXPECT_EQ(camera.getShakeMagnitude(), 2.0f);
    EXPECT_EQ(s.segmentCount, 4);
    EXPECT_FLOAT_EQ(s.segmentTime, 0.1f);
    EXPECT_EQ(localRandomDrawCount() - drawsBefore, 9);  // three points from the local stream
    for (int i = 0; i < 3; ++i) {
        for (float component : s.points[i]) {
            EXPECT_GE(component, -2.0f);
            EXPECT_LT(component, 2.0f);
        }
    }
    const float rest[3] = {0.0f, 0.0f, 0.0f};
    EXPECT_EQ(offsetTweens(camera), 3);

    // Halfway into the first segment, halfway to the first point; the eye
    // (what the renderer is given) is the position less the offset.
    globalAnimator().advanceBy(0.05f);
    const float half[3] = {s.points[0][0] / 2, s.points[0][1] / 2, s.points[0][2] / 2};
    expectOffset(camera, half, "half of the first segment");
    camera.updateMatrices();
    EXPECT_FLOAT_EQ(camera.position[0], 10.0f - half[0]);
    EXPECT_FLOAT_EQ(camera.position[2], 30.0f - half[2]);
    EXPECT_EQ(camera.getPosition().x, 10.0f);  // the stored position never moves
    globalAnimator().advanceBy(0.05f);
    expectOffset(camera, s.points[0], "end of the first segment");

    for (int segment = 1; segment < 3; ++segment) {
        globalAnimator().advanceBy(0.1f);
        EXPECT_EQ(s.segmentIndex, segment + 1);
        expectOffset(camera, s.points[segment], "end of a segment");
    }
    EXPECT_TRUE(camera.isShaking());
    globalAnimator().advanceBy(0.1f);
    EXPECT_FALSE(camera.isShaking());
    EXPECT_EQ(s.segmentCount, 0);
    EXPECT_EQ(s.segmentIndex, 0);
    expectOffset(camera, rest, "at rest");
    EXPECT_EQ(offsetTweens(camera), 0);
    camera.updateMatrices();
    EXPECT_EQ(camera.position[0], 10.0f);
    EXPECT_EQ(camera.position[2], 30.0f);
}

TEST_F(CameraShakeTest, SegmentsLastAtLeastAFrame) {
    struct Row {
        const char* name;
        float frameRate;
        int32_t points;
        float duration, expected;
    } rows[] = {
        {"60 fps", 60.0f, 10, 0.1f, 10.0f * (1.0f / 60.0f) * 1.02f},
        {"unpaced counts 60 fps", 0.0f, 10, 0.1f, 10.0f * (1.0f / 60.0f) * 1.02f},
        {"30 fps", 30.0f, 10, 0.2f, 10.0f * (1.0f / 30.0f) * 1.02f},
        {"long enough", 60.0f, 10, 0.5f, 0.5f},
    };
    for (const Row& row : rows) {
        setFrameRate(row.frameRate);
        Camera camera(nullptr);
        camera.shake(row.points, 1.0f, row.duration);
        EXPECT_FLOAT_EQ(camera.shakeState().duration, row.expected) << row.name;
        EXPECT_FLOAT_EQ(camera.shakeState().segmentTime, row.expected / 11.0f) << row.name;
    }
}

TEST_F(CameraShakeTest, StopsWithoutStarting) {
    struct Row {
        const char* name;
        int32_t points;
        float magnitude;
    } rows[] = {
        {"no points", 0, 1.0f},
        {"no magnitude", 5, 0.0f},
        {"negative magnitude", 5, -1.0f},
        {"more points than the table holds", 300, 1.0f},
        {"one past the last", CameraShake::kMaxPoints + 1, 1.0f},
        {"a negative count", -4, 1.0f},
    };
    for (const Row& row : rows) {
        Camera camera(nullptr);
        camera.shake(4, 3.0f, 1.0f);
        globalAnimator().advanceBy(0.05f);
        ASSERT_NE(camera.shakeState().offset[0], 0.0f) << row.name;
        camera.shake(row.points, row.magnitude, 1.0f);
        EXPECT_FALSE(camera.isShaking()) << row.name;
        const float rest[3] = {0.0f, 0.0f, 0.0f};
        expectOffset(camera, rest, row.name);
        EXPECT_EQ(offsetTweens(camera), 0) << row.name;
        globalAnimator().advanceBy(1.0f);
        expectOffset(camera, rest, row.name);
    }
    Camera camera(nullptr);
    camera.shake(CameraShake::kMaxPoints, 1.0f, 10.0f);
    EXPECT_TRUE(camera.isShaking());
    for (int i = 0; i <= CameraShake::kMaxPoints; ++i) globalAnimator().advanceBy(10.0f / 255.0f + 1e-4f);
    EXPECT_FALSE(camera.isShaking());
}

TEST_F(CameraShakeTest, ASecondShakeStartsFromRest) {
    Camera camera(nullptr);
    camera.shake(4, 3.0f, 1.0f);
    globalAnimator().advanceBy(0.15f);
    ASSERT_NE(camera.shakeState().offset[1], 0.0f);
    camera.shake(2, 1.0f, 0.3f);
    const CameraShake& s = camera.shakeState();
    const float rest[3] = {0.0f, 0.0f, 0.0f};
    expectOffset(camera, rest, "restarted");
    EXPECT_EQ(s.segmentIndex, 0);
    EXPECT_EQ(s.segmentCount, 3);
    EXPECT_EQ(offsetTweens(camera), 3);
    globalAnimator().advanceBy(0.1f);
    expectOffset(camera, s.points[0], "first point of the new shake");
    for (int i = 0; i < 2; ++i) globalAnimator().advanceBy(0.1f);
    EXPECT_FALSE(camera.isShaking());
}

TEST_F(CameraShakeTest, OtherTweensOfTheCameraGoOn) {
    Camera camera(nullptr);
    float other = 0.0f;
    Animation* a = globalAnimator().addAnimation(new Animation(&camera, &other), 0, 0, 1.0f, 1.0f, 0.0f);
    ASSERT_NE(a, nullptr);
    camera.shake(3, 1.0f, 0.3f);
    camera.shake(0, 1.0f, 0.3f);
    EXPECT_TRUE(globalAnimator().isAnimating(&camera, &other));
}

TEST_F(CameraShakeTest, DyingMidShakeLeavesNothingRunning) {
    auto* camera = new Camera(nullptr);
    camera->shake(5, 1.0f, 0.5f);
    globalAnimator().advanceBy(0.15f);
    delete camera;
    EXPECT_EQ(globalAnimator().animationCount(), 0);
    globalAnimator().advanceBy(1.0f);
}

}  // namespace
}  // namespace keld
