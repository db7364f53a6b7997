// The UI's screen bounds object: installed unless another is, the safe area
// from the stage and the insets, the screen in UI units, and a screen
// commit reaching it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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
        bounds().forcedAspectRatio = 0.0f;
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

// The screen-size code on a 480 x 320 stage with the insets the platform
// view would write.
class SafeAreaTest : public UIBoundsTest {
protected:
    void SetUp() override {
        UIBoundsTest::SetUp();
        setUIBounds(&bounds());
        resetScreenMetrics();
        bounds().setInsets(0.1f, 0.05f, 0.02f, 0.03f);
        setPendingScreenSize(480, 320);
        ASSERT_TRUE(applyPendingScreenSize(true));
        ASSERT_FLOAT_EQ(stageWidth(), 480.0f);
        ASSERT_FLOAT_EQ(stageHeight(), 320.0f);
    }
    static void expectRectangle(const Rectangle& r, float x, float y, float width, float height,
                                const char* name) {
        EXPECT_NEAR(r.x, x, 1e-4f) << name;
        EXPECT_NEAR(r.y, y, 1e-4f) << name;
        EXPECT_NEAR(r.width, width, 1e-4f) << name;
        EXPECT_NEAR(r.height, height, 1e-4f) << name;
    }
};

TEST_F(SafeAreaTest, InsetsAndTheSavedRectangle) {
    expectRectangle(bounds(), 48, 6.4f, 408, 304, "safe area");
    expectRectangle(bounds().savedRectangle(), 48, 6.4f, 408, 304, "saved");
    EXPECT_EQ(bounds().anchor, Rectangle::kBottomLeft);
    EXPECT_FALSE(bounds().hasForcedAspectRatio());
}

TEST_F(SafeAreaTest, AForcedAspectRatioNarrowsTheAreaCentred) {
    const struct {
        const char* name;
        float ratio;
        float x, y, width, height;
    } rows[] = {
        {"too wide: narrower", 1.2f, 69.6f, 6.4f, 364.8f, 304},
        {"too tall: lower", 1.5f, 48, 22.4f, 408, 272},
        {"the same aspect", 408.0f / 304.0f, 48, 6.4f, 408, 304},
        {"none again", 0.0f, 48, 6.4f, 408, 304},
    };
    for (const auto& row : rows) {
        bounds().setForcedAspectRatio(row.ratio);
        EXPECT_FLOAT_EQ(bounds().getForcedAspectRatio(), row.ratio) << row.name;
        EXPECT_EQ(bounds().hasForcedAspectRatio(), row.ratio > 0.0f) << row.name;
        expectRectangle(bounds(), row.x, row.y, row.width, row.height, row.name);
        // The rectangle before narrowing stays saved.
        expectRectangle(bounds().savedRectangle(), 48, 6.4f, 408, 304, row.name);
    }
    // A screen commit keeps the ratio.
    bounds().setForcedAspectRatio(1.5f);
    setPendingScreenSize(960, 640);
    ASSERT_TRUE(applyPendingScreenSize(true));
    expectRectangle(bounds(), 48, 22.4f, 408, 272, "after a commit");
}

TEST_F(SafeAreaTest, GettersInUIAndLayoutUnits) {
    ASSERT_TRUE(bounds().setUIScale(2.0f));
    EXPECT_FLOAT_EQ(uiScale(), 2.0f);
    EXPECT_FLOAT_EQ(bounds().getWidth(), 204);
    EXPECT_FLOAT_EQ(bounds().getHeight(), 152);
    EXPECT_FLOAT_EQ(bounds().getX(), 24);
    EXPECT_FLOAT_EQ(bounds().getY(), 3.2f);
    // The insets in the same halved units: (480 - 408 - 48) / 2.
    EXPECT_FLOAT_EQ(bounds().getRightInset(), 12);
    EXPECT_NEAR(bounds().getTopInset(), (320.0f - 304.0f - 6.4f) / 2.0f, 1e-4f);
    const Vector2 centre = bounds().getCenter();
    EXPECT_FLOAT_EQ(centre.x, 24 + 102);
    EXPECT_FLOAT_EQ(centre.y, 3.2f + 76);
    const Vector2 offset = bounds().getScreenCenter();
    EXPECT_FLOAT_EQ(offset.x, 120 - 24);
    EXPECT_FLOAT_EQ(offset.y, 80 - 3.2f);
    const Vector2 point = bounds().convertScreenPoint(48 + 20, 6.4f + 10);
    EXPECT_NEAR(point.x, 10, 1e-4f);
    EXPECT_NEAR(point.y, 5, 1e-4f);
    EXPECT_FLOAT_EQ(bounds().getAspect(), 408.0f / 304.0f);
    EXPECT_FLOAT_EQ(bounds().getScreenAspect(), 1.5f);
    EXPECT_TRUE(bounds().isScreenLandscape());
    // Layout units are UI units over the component scale, 1.
    EXPECT_FLOAT_EQ(bounds().getXInLayoutUnits(), bounds().getX());
    EXPECT_FLOAT_EQ(bounds().getYInLayoutUnits(), bounds().getY());
    EXPECT_FLOAT_EQ(bounds().getWidthInLayoutUnits(), 204);
    EXPECT_FLOAT_EQ(bounds().getHeightInLayoutUnits(), 152);
    EXPECT_FLOAT_EQ(bounds().getScreenWidthInLayoutUnits(), 240);
    EXPECT_FLOAT_EQ(bounds().getScreenHeightInLayoutUnits(), 160);
    EXPECT_FLOAT_EQ(bounds().getRightInsetInLayoutUnits(), 12);
    EXPECT_FLOAT_EQ(bounds().getTopInsetInLayoutUnits(), bounds().getTopInset());
}

TEST_F(SafeAreaTest, AFullScreenArea) {
    bounds().setInsets(0, 0, 0, 0);
    bounds().applySafeArea();
    EXPECT_FLOAT_EQ(bounds().getTopInset(), 0);
    EXPECT_FLOAT_EQ(bounds().getRightInset(), 0);
    const Vector2 offset = bounds().getScreenCenter();
    EXPECT_FLOAT_EQ(offset.x, 240);
    EXPECT_FLOAT_EQ(offset.y, 160);
}

TEST_F(SafeAreaTest, FillScreenHeightTakesTheStageHeight) {
    ASSERT_TRUE(bounds().setUIScale(2.0f));
    bounds().fillScreenHeight();
    expectRectangle(bounds(), 48, 0, 408, 320, "filled");
    EXPECT_FLOAT_EQ(bounds().getTopInset(), 0);
}

TEST_F(SafeAreaTest, ABrokenUIScaleIsRefused) {
    ASSERT_TRUE(bounds().setUIScale(2.0f));
    for (float scale : {0.0f, -1.0f, std::numeric_limits<float>::infinity(), std::nanf("")}) {
        EXPECT_FALSE(bounds().setUIScale(scale)) << scale;
        EXPECT_FLOAT_EQ(uiScale(), 2.0f) << scale;
        EXPECT_FLOAT_EQ(bounds().getWidth(), 204) << scale;
    }
}

TEST_F(SafeAreaTest, WideAndSmallDesktopWindows) {
    // 1.6 wide and 1.59 not, by the safe area's aspect.
    bounds().setInsets(0, 0, 0, 0);
    const struct {
        float stageW, stageH;
        bool wide;
    } aspects[] = {{512, 320, true}, {508.8f, 320, false}};
    for (const auto& row : aspects) {
        setStageSize(row.stageW, row.stageH);
        bounds().applySafeArea();
        EXPECT_EQ(bounds().isWide(), row.wide) << row.stageW;
    }
    const struct {
        int deviceClass, pixelsW, pixelsH;
        bool small;
    } windows[] = {
        {2, 1900, 1300, true}, {2, 1920, 1201, false}, {2, 1920, 1200, true}, {0, 1024, 768, false},
    };
    for (const auto& row : windows) {
        Device::setDeviceClass(row.deviceClass);
        setDeviceScreenSize(row.pixelsW, row.pixelsH, true);
        EXPECT_EQ(bounds().isSmallDesktopWindow(), row.small) << row.deviceClass << " " << row.pixelsW << "x"
                                                             << row.pixelsH;
    }
}

}  // namespace
}  // namespace keld
