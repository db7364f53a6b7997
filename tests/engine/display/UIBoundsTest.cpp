// The UI's screen bounds object: installed unless another is, the safe area
// from the stage and the insets, the screen in UI units, and a screen
// commit reaching it.
#include <gtest/gtest.h>

#include "engine/app/Device.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "support/GraphicsDoubles.h"

namespace keld {
namespace {

class UIBoundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetDeviceValues();
        saved_ = uiBounds();
    }
    void TearDown() override {
        bounds().setInsets(0.0f, 0.0f, 0.0f, 0.0f);
        setUIBounds(saved_);
        resetScreenMetrics();
        resetDeviceValues();
        bounds().applySafeArea();
    }
    static SafeAreaBounds& bounds() { return safeAreaBounds(); }

private:
    IUIBounds* saved_ = nullptr;
};

TEST_F(UIBoundsTest, InstalledUnlessAnotherIs) {
    testing::TestUIBounds other;
    setUIBounds(&other);
    EXPECT_FALSE(installSafeAreaBounds());
    EXPECT_EQ(uiBounds(), &other);
    setUIBounds(nullptr);
    EXPECT_TRUE(installSafeAreaBounds());
    EXPECT_EQ(uiBounds(), &bounds());
}

TEST_F(UIBoundsTest, ScreenInUIUnits) {
    const struct {
        const char* name;
        float stageW, stageH, scale;
        float insets[4];  // left, right, bottom, top
        float x, y, width, height;                // stage units
        float screenW, screenH, centreX, centreY;  // UI units
        bool portrait;
    } rows[] = {
        {"whole window", 480.0f, 320.0f, 1.0f, {0, 0, 0, 0}, 0, 0, 480, 320, 480, 320, 240, 160, false},
        {"UI scale 2", 480.0f, 320.0f, 2.0f, {0, 0, 0, 0}, 0, 0, 480, 320, 240, 160, 120, 80, false},
        {"portrait", 320.0f, 480.0f, 1.0f, {0, 0, 0, 0}, 0, 0, 320, 480, 320, 480, 160, 240, true},
        {"insets", 480.0f, 320.0f, 2.0f, {0.1f, 0.05f, 0.2f, 0.0f}, 48, 64, 408, 256, 240, 160, 96, 48, false},
        {"broken scale", 480.0f, 320.0f, 0.0f, {0, 0, 0, 0}, 0, 0, 480, 320, 480, 320, 240, 160, false},
    };
    for (const auto& row : rows) {
        setStageSize(row.stageW, row.stageH);
        setUiScale(row.scale);
        bounds().setInsets(row.insets[0], row.insets[1], row.insets[2], row.insets[3]);
        bounds().applySafeArea();
        const float inverse = row.scale > 0.0f ? 1.0f / row.scale : 1.0f;
        EXPECT_FLOAT_EQ(bounds().getX(), row.x * inverse) << row.name;
        EXPECT_FLOAT_EQ(bounds().getY(), row.y * inverse) << row.name;
        EXPECT_FLOAT_EQ(bounds().width(), row.width) << row.name;
        EXPECT_FLOAT_EQ(bounds().height(), row.height) << row.name;
        EXPECT_FLOAT_EQ(bounds().getScreenWidth(), row.screenW) << row.name;
        EXPECT_FLOAT_EQ(bounds().getScreenHeight(), row.screenH) << row.name;
        const Vector2 centre = bounds().getScreenCenter();
        EXPECT_FLOAT_EQ(centre.x, row.centreX) << row.name;
        EXPECT_FLOAT_EQ(centre.y, row.centreY) << row.name;
        EXPECT_EQ(bounds().isPortrait(), row.portrait) << row.name;
        // The safe area's corner is the UI origin; its far corner is the
        // UI size.
        const Vector2 origin = bounds().toUIUnits(row.x, row.y);
        EXPECT_NEAR(origin.x, 0.0f, 1e-4f) << row.name;
        EXPECT_NEAR(origin.y, 0.0f, 1e-4f) << row.name;
        const Vector2 far = bounds().toUIUnits(row.x + row.width, row.y + row.height);
        EXPECT_FLOAT_EQ(far.x, row.width * inverse) << row.name;
        EXPECT_FLOAT_EQ(far.y, row.height * inverse) << row.name;
    }
}

TEST_F(UIBoundsTest, FollowsAScreenCommit) {
    setUIBounds(&bounds());
    resetScreenMetrics();
    setPendingScreenSize(640, 960);
    ASSERT_TRUE(applyPendingScreenSize(true));
    EXPECT_FLOAT_EQ(bounds().width(), stageWidth());
    EXPECT_FLOAT_EQ(bounds().height(), stageHeight());
    EXPECT_TRUE(bounds().isPortrait());
    setPendingScreenSize(960, 640);
    ASSERT_TRUE(applyPendingScreenSize(true));
    EXPECT_FLOAT_EQ(bounds().width(), 480.0f);
    EXPECT_FALSE(bounds().isPortrait());
}

}  // namespace
}  // namespace keld
