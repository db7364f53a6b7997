// The program's pictures of the "check-ui" scene, written by the ctests that
// run it (their folder in KELD_CHECK_UI_PNGS): headless at 480 x 320,
// 1280 x 720 and 1920 x 1080, and in a window resized from 1280 x 720 to
// 800 x 600. The two wide pictures scaled down to the stage's 569 x 320 are
// the same picture; in each the widgets window is centred across the screen
// at its stage size; after the resize the badges and the buttons keep their
// corners.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/scenes/CheckScene.h"
#include "app/scenes/CheckSceneTextures.h"
#include "support/ProgramPicture.h"

namespace keld::testing {
namespace {

// The widgets panel's colour (widgets.keld "checkUiPanel") and its stage size.
constexpr int kCheckUiPanelRgb[3] = {24, 28, 40};
constexpr float kCheckUiPanelWidth = 470.0f;
// Stage units above the panel's bottom edge where a row crosses it clear of
// its widgets: above the top row (which ends at 170; the panel at 176).
constexpr float kCheckUiPanelClearRow = 173.0f;

std::string checkUiPicturePath(const char* name) {
    const char* folder = std::getenv("KELD_CHECK_UI_PNGS");
    return folder ? std::string(folder) + name : std::string();
}

bool isCheckUiPanel(const uint8_t* p) {
    for (int c = 0; c < 3; ++c) {
        if (std::abs(int(p[c]) - kCheckUiPanelRgb[c]) > 3) return false;
    }
    return true;
}

// The picture averaged down to width x height: each target pixel the mean
// of the source area it covers, weighted by coverage.
std::vector<double> checkUiScaledDown(const Picture& picture, int width, int height) {
    std::vector<double> out(size_t(width) * size_t(height) * 3, 0.0);
    const double sx = double(picture.width()) / width, sy = double(picture.height()) / height;
    for (int ty = 0; ty < height; ++ty) {
        for (int tx = 0; tx < width; ++tx) {
            double sum[3] = {0, 0, 0}, weight = 0;
            const double x0 = tx * sx, x1 = (tx + 1) * sx, y0 = ty * sy, y1 = (ty + 1) * sy;
            for (int y = int(y0); y < int(std::ceil(y1)) && y < picture.height(); ++y) {
                const double wy = std::min(y1, y + 1.0) - std::max(y0, double(y));
                for (int x = int(x0); x < int(std::ceil(x1)) && x < picture.width(); ++x) {
                    const double w = wy * (std::min(x1, x + 1.0) - std::max(x0, double(x)));
                    const uint8_t* p = picture.at(x, y);
                    for (int c = 0; c < 3; ++c) sum[c] += w * p[c];
                    weight += w;
                }
            }
            for (int c = 0; c < 3; ++c) out[(size_t(ty) * width + tx) * 3 + c] = weight > 0 ? sum[c] / weight : 0;
        }
    }
    return out;
}

// The panel's left and right edges (pixels) along the row that crosses it
// clear of its widgets; false when the row shows no panel.
bool checkUiPanelEdges(const Picture& picture, float stageHeight, int& left, int& right) {
    const float scale = float(picture.height()) / stageHeight;
    const int row = int((stageHeight - (stageHeight * 0.5f - 60.0f + kCheckUiPanelClearRow)) * scale);
    const int middle = picture.width() / 2;
    if (!isCheckUiPanel(picture.at(middle, row))) return false;
    left = right = middle;
    while (left > 0 && isCheckUiPanel(picture.at(left - 1, row))) --left;
    while (right < picture.width() - 1 && isCheckUiPanel(picture.at(right + 1, row))) ++right;
    return true;
}

TEST(ProgramCheckUi, TheWideWindowsShowTheSameStage) {
    if (!std::getenv("KELD_CHECK_UI_PNGS")) GTEST_SKIP() << "run by the skarnveld_check_ui_png ctest";
    Picture at720, at1080;
    ASSERT_TRUE(readPicture(checkUiPicturePath("check_ui_1280x720.png"), at720));
    ASSERT_TRUE(readPicture(checkUiPicturePath("check_ui_1920x1080.png"), at1080));
    const std::vector<double> a = checkUiScaledDown(at720, 569, 320), b = checkUiScaledDown(at1080, 569, 320);
    double difference = 0;
    for (size_t i = 0; i < a.size(); ++i) difference += std::fabs(a[i] - b[i]);
    EXPECT_LT(difference / double(a.size()), 6.0);
}

TEST(ProgramCheckUi, TheWidgetsWindowIsCentredAtEachSize) {
    if (!std::getenv("KELD_CHECK_UI_PNGS")) GTEST_SKIP() << "run by the skarnveld_check_ui_png ctest";
    for (const char* size : {"480x320", "1280x720", "1920x1080"}) {
        SCOPED_TRACE(size);
        Picture picture;
        ASSERT_TRUE(readPicture(checkUiPicturePath((std::string("check_ui_") + size + ".png").c_str()), picture));
        const float scale = float(picture.height()) / 320.0f;
        int left = 0, right = 0;
        ASSERT_TRUE(checkUiPanelEdges(picture, 320.0f, left, right));
        // 470 stage units wide, the same margin each side.
        EXPECT_NEAR(right + 1 - left, kCheckUiPanelWidth * scale, 2.0f * scale);
        EXPECT_NEAR(left, picture.width() - 1 - right, 2.0f * scale);
    }
}

TEST(ProgramCheckUi, AfterTheResizeTheWindowIsCentredAndTheCornersKept) {
    const std::string path = checkUiPicturePath("skarnveld_check_ui_resize.png");
    if (path.empty()) GTEST_SKIP() << "run by the skarnveld_check_ui_png ctest";
    Picture picture;
    if (!readPicture(path, picture)) GTEST_SKIP() << "no window opened here: no picture";
    ASSERT_EQ(picture.width(), 800);
    ASSERT_EQ(picture.height(), 600);
    // Stage 480 x 360: 5/3 pixels a unit.
    const float scale = 600.0f / 360.0f;
    int left = 0, right = 0;
    ASSERT_TRUE(checkUiPanelEdges(picture, 360.0f, left, right));
    EXPECT_NEAR(right + 1 - left, kCheckUiPanelWidth * scale, 2.0f * scale);
    EXPECT_NEAR(left, picture.width() - 1 - right, 2.0f * scale);
    // The first badge's middle texel at the top left corner, as its sheet has it.
    const app::AtlasFrameBox& box = app::kAtlasFrames[0];
    const Vector2 corner = app::CheckScene::badgeCorner(0);
    uint8_t texel[3];
    app::atlasTexel(box.x + box.width / 2, box.y + box.height / 2, texel);
    const uint8_t* p = picture.at(int((corner.x + box.width / 2 + 0.5f) * scale),
                                  int((corner.y + box.height / 2 + 0.5f) * scale));
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], texel[c], 2) << "channel " << c;
    // The last button's middle at the bottom right corner, in its colour.
    const Vector2 button = app::CheckScene::buttonCorner(app::kCheckSceneButtonCount - 1, 480.0f);
    const uint8_t* b = picture.at(int((button.x + 26.0f) * scale), int((360.0f - button.y - 12.0f) * scale));
    EXPECT_NEAR(b[0], 0xd9, 6);
    EXPECT_NEAR(b[1], 0x53, 6);
    EXPECT_NEAR(b[2], 0x4f, 6);
}

}  // namespace
}  // namespace keld::testing
