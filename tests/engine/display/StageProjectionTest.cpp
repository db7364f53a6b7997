// A 2D layer shows the stage, not the drawable's pixels: the screen commit's
// stage sizes and pixel scales for common drawables, the layer's camera
// putting the stage's corners on the viewport's corners at each of them and
// after a resize, the safe area's corner and the UI scale reaching the view,
// and drawables no screen has refused with the last good stage kept.
#include <gtest/gtest.h>

#include <string>

#include "engine/app/Device.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/display/Layer2D.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "engine/scene/Camera.h"
#include "support/LogCapture.h"

namespace keld {
namespace {

// Normalised device coordinates of a layer point through the camera.
Vector2 stageProjectionNdc(const Camera& camera, float x, float y) {
    const float* m = camera.viewProjection;
    const float cx = m[0] * x + m[4] * y + m[12];
    const float cy = m[1] * x + m[5] * y + m[13];
    const float cw = m[3] * x + m[7] * y + m[15];
    return {cx / cw, cy / cw};
}

class StageProjectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedBounds_ = uiBounds();
        for (int i = 0; i < 3; ++i) savedOptions_[i] = getGlobalOption(2 + i);
        resetScreenMetrics();
        resetDeviceValues();
        setUIBounds(&safeAreaBounds());
        safeAreaBounds().applySafeArea();
    }
    void TearDown() override {
        safeAreaBounds().setInsets(0.0f, 0.0f, 0.0f, 0.0f);
        resetScreenMetrics();
        resetDeviceValues();
        safeAreaBounds().applySafeArea();
        setUIBounds(savedBounds_);
        for (int i = 0; i < 3; ++i) setGlobalOption(2 + i, savedOptions_[i]);
    }
    static void commit(int w, int h) {
        setPendingScreenSize(w, h);
        applyPendingScreenSize(true);
    }
    // The stage's corners land on the viewport's corners. The layer's world
    // matrix only scales; its corner reaches the screen through the camera,
    // so stage point s is world point s - corner.
    static void expectStageFillsTheView(Layer2D& layer, const std::string& name) {
        layer.aimCamera();
        const Vector2 low = stageProjectionNdc(*layer.camera, -layer.x, -layer.y);
        const Vector2 high = stageProjectionNdc(*layer.camera, stageWidth() - layer.x, stageHeight() - layer.y);
        EXPECT_NEAR(low.x, -1.0f, 1e-3f) << name;
        EXPECT_NEAR(low.y, -1.0f, 1e-3f) << name;
        EXPECT_NEAR(high.x, 1.0f, 1e-3f) << name;
        EXPECT_NEAR(high.y, 1.0f, 1e-3f) << name;
    }

private:
    IUIBounds* savedBounds_ = nullptr;
    int savedOptions_[3] = {};
};

TEST_F(StageProjectionTest, EachDrawableGivesItsStageAndTheLayerShowsIt) {
    const struct {
        int w, h;
        float stageW, stageH, scaleX, scaleY;
    } rows[] = {
        {480, 320, 480.0f, 320.0f, 1.0f, 1.0f},
        {1280, 720, 568.889f, 320.0f, 2.25f, 2.25f},
        {1920, 1080, 568.889f, 320.0f, 3.375f, 3.375f},
        {1024, 768, 480.0f, 360.0f, 2.1333f, 2.1333f},
        {720, 1280, 320.0f, 568.889f, 2.25f, 2.25f},
    };
    for (const auto& row : rows) {
        const std::string name = std::to_string(row.w) + "x" + std::to_string(row.h);
        commit(row.w, row.h);
        EXPECT_NEAR(stageWidth(), row.stageW, 0.01f) << name;
        EXPECT_NEAR(stageHeight(), row.stageH, 0.01f) << name;
        EXPECT_NEAR(stagePixelScaleX(), row.scaleX, 1e-3f) << name;
        EXPECT_NEAR(stagePixelScaleY(), row.scaleY, 1e-3f) << name;
        Layer2D layer;
        EXPECT_NEAR(layer.width, row.stageW, 0.01f) << name;
        EXPECT_NEAR(layer.camera->viewWidth(), row.stageW, 0.01f) << name;
        expectStageFillsTheView(layer, name);
        // One stage unit across covers the pixel scale in pixels.
        const Vector2 a = stageProjectionNdc(*layer.camera, 100.0f, 100.0f);
        const Vector2 b = stageProjectionNdc(*layer.camera, 101.0f, 101.0f);
        EXPECT_NEAR((b.x - a.x) * 0.5f * float(row.w), row.scaleX, 1e-2f) << name;
        EXPECT_NEAR((b.y - a.y) * 0.5f * float(row.h), row.scaleY, 1e-2f) << name;
    }
}

TEST_F(StageProjectionTest, AResizeAimsTheLayerAtTheNewStageBeforeItsNextFrame) {
    commit(1280, 720);
    Layer2D layer;
    expectStageFillsTheView(layer, "1280x720");
    commit(800, 600);
    EXPECT_NEAR(stageWidth(), 480.0f, 0.01f);
    EXPECT_NEAR(stageHeight(), 360.0f, 0.01f);
    // Only the commit's event has run: the camera already shows 480 x 360.
    EXPECT_NEAR(layer.camera->viewWidth(), 480.0f, 0.01f);
    EXPECT_NEAR(layer.camera->viewHeight(), 360.0f, 0.01f);
    EXPECT_NEAR(layer.height, 360.0f, 0.01f);
    const Vector2 high = stageProjectionNdc(*layer.camera, 480.0f, 360.0f);
    EXPECT_NEAR(high.x, 1.0f, 1e-3f);
    EXPECT_NEAR(high.y, 1.0f, 1e-3f);
}

TEST_F(StageProjectionTest, TheSafeAreaCornerAndTheUIScaleReachTheView) {
    safeAreaBounds().setInsets(0.1f, 0.0f, 0.05f, 0.0f);
    setUiScale(2.0f);
    commit(1280, 720);
    Layer2D layer;
    EXPECT_NEAR(layer.x, 56.889f, 0.01f);
    EXPECT_NEAR(layer.y, 16.0f, 0.01f);
    expectStageFillsTheView(layer, "insets, UI scale 2");
    // The layer's origin is drawn at the safe area's corner, and a layer
    // unit (two stage units) covers 4.5 pixels.
    const Vector2 origin = stageProjectionNdc(*layer.camera, 0.0f, 0.0f);
    EXPECT_NEAR((origin.x + 1.0f) * 0.5f * 1280.0f, 128.0f, 0.05f);
    EXPECT_NEAR((origin.y + 1.0f) * 0.5f * 720.0f, 36.0f, 0.05f);
    const Vector2 unit = stageProjectionNdc(*layer.camera, layer.scaleX, layer.scaleY);
    EXPECT_NEAR((unit.x - origin.x) * 0.5f * 1280.0f, 4.5f, 0.01f);
    EXPECT_NEAR((unit.y - origin.y) * 0.5f * 720.0f, 4.5f, 0.01f);
}

TEST_F(StageProjectionTest, AbsurdDrawablesLeaveTheLastGoodStageWithOneLogLine) {
    commit(1280, 720);
    const float stageW = stageWidth(), stageH = stageHeight();
    const struct {
        int w, h;
    } rows[] = {{1, 100000}, {100000, 1}, {0, 480}, {-640, 480}, {640, -1}, {20000, 12000}, {4000, 400}};
    for (const auto& row : rows) {
        const std::string name = std::to_string(row.w) + "x" + std::to_string(row.h);
        test::LogCapture log;
        setPendingScreenSize(row.w, row.h);
        applyPendingScreenSize(true);
        EXPECT_EQ(screenSize().width, 1280) << name;
        EXPECT_EQ(screenSize().height, 720) << name;
        EXPECT_EQ(stageWidth(), stageW) << name;
        EXPECT_EQ(stageHeight(), stageH) << name;
        EXPECT_EQ(stagePixelScaleX(), 2.25f) << name;
        EXPECT_EQ(log.matching("refused").size(), 1u) << name;
        // Dropped, not retried every frame.
        EXPECT_EQ(pendingScreenSize().width, 0) << name;
        EXPECT_FALSE(applyPendingScreenSize(true)) << name;
    }
    // Long but real screens are still taken.
    commit(2560, 400);
    EXPECT_EQ(screenSize().width, 2560);
    EXPECT_NEAR(stageHeight(), 320.0f, 0.01f);
}

}  // namespace
}  // namespace keld
