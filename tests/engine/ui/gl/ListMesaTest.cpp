// A list drawn by the engine on Mesa (recorded as version 30 and 20): a
// 100 x 100 vertical list at (50, 50) over thirty 10-high stripes of
// distinct colours, one unit per pixel from the bottom left, scrolled to
// 50. Inside the viewport each row shows its stripe; the rows just outside
// show the clear colour, which only the scissor gives. With the edge fade
// (clipping off) a stripe half outside is drawn at alpha 0.5. The frames
// are written as PNG artifacts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/app/Device.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/ui/gl/UiMesaTest.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/lists/List.h"
#include "support/TestArtifacts.h"

namespace keld::testing {
namespace {

constexpr int kListMesaSide = 200;
constexpr int kListMesaClear = 128;
constexpr int kListMesaStripes = 30;

int32_t listMesaStripeColour(int i) { return (i * 8) << 16 | (255 - i * 8) << 8 | ((i * 37) & 255); }

class ListMesaTest : public UiMesaTest {
protected:
    ListMesaTest() : UiMesaTest(kListMesaSide, kListMesaSide) {}
    void releaseUiObjects() override { resetDeviceValues(); }

    static int32_t listMesaRgb(const Bytes& pixels, int x, int y) {
        const uint8_t* p = &pixels[(size_t(y) * kListMesaSide + size_t(x)) * 4];
        return int32_t(p[0]) << 16 | int32_t(p[1]) << 8 | int32_t(p[2]);
    }
    static bool listMesaNear(int32_t got, int32_t want) {
        for (int shift = 0; shift <= 16; shift += 8) {
            if (std::abs(((got >> shift) & 255) - ((want >> shift) & 255)) > 2) return false;
        }
        return true;
    }
    // Half the stripe's colour over the clear grey.
    static int32_t listMesaHalf(int32_t rgb) {
        int32_t out = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            out |= ((((rgb >> shift) & 255) + kListMesaClear) / 2) << shift;
        }
        return out;
    }
    List* listMesaScene() {
        // One stage unit a pixel: the scissor converts stage units.
        setStageSize(float(kListMesaSide), float(kListMesaSide));
        auto* list = new List(0, 100.0f, 100.0f);
        for (int i = 0; i < kListMesaStripes; ++i) {
            auto* stripe = new Sprite();
            stripe->setUntextured(true);
            stripe->setDimensions(100.0f, 10.0f);
            stripe->setColorHex(listMesaStripeColour(i));
            list->addItem(stripe, false);
        }
        list->setPosition(50.0f, 50.0f, 0.0f);
        layer->addChild(list);
        list->layout();
        return list;
    }
};

INSTANTIATE_TEST_SUITE_P(Versions, ListMesaTest, ::testing::Values(30, 20), versionName);

TEST_P(ListMesaTest, ScissorKeepsTheStripesInsideTheViewport) {
    makeLayerScene(kListMesaClear);
    if (HasFatalFailure()) return;
    List* list = listMesaScene();
    list->scrollToPosition(0.0f, 50.0f, 0.0f, 0.0f);
    list->update();
    app->runFrame();
    const Bytes pixels = readScreen(kListMesaSide, kListMesaSide);
    keld::test::writeReadBackPng(pixels, kListMesaSide, kListMesaSide,
                                 freshTestArtifact("list_scissor_Es" + std::to_string(GetParam()) + ".png"));
    // Rows 50..149: stripe 14 at the bottom up to stripe 5 at the top.
    for (int y = 50; y < 150; ++y) {
        const int32_t got = listMesaRgb(pixels, 100, y);
        const int want = 14 - (y - 50) / 10;
        bool matched = false;
        for (int near = want - 1; near <= want + 1 && !matched; ++near) {
            const bool edge = (y - 50) % 10 == 0 || (y - 50) % 10 == 9;
            if (near != want && !edge) continue;
            matched = listMesaNear(got, listMesaStripeColour(near));
        }
        EXPECT_TRUE(matched) << "row " << y << ": " << std::hex << got;
    }
    const int32_t clear = kListMesaClear << 16 | kListMesaClear << 8 | kListMesaClear;
    for (int y : {44, 48, 152, 156}) {
        EXPECT_TRUE(listMesaNear(listMesaRgb(pixels, 100, y), clear)) << "row " << y;
    }
    // Beside the pane too.
    EXPECT_TRUE(listMesaNear(listMesaRgb(pixels, 40, 100), clear));
}

TEST_P(ListMesaTest, EdgeFadeHalvesAStripeHalfOutside) {
    makeLayerScene(kListMesaClear);
    if (HasFatalFailure()) return;
    List* list = listMesaScene();
    list->enableEdgeFade(1.0f);
    list->getLayout()->setClipEnabled(false);
    // Stripe 5 spans rows 145..154: half of it above the viewport.
    list->scrollToPosition(0.0f, 55.0f, 0.0f, 0.0f);
    list->update();
    ASSERT_FLOAT_EQ(list->getItemAt(5)->alpha, 0.5f);
    app->runFrame();
    const Bytes pixels = readScreen(kListMesaSide, kListMesaSide);
    keld::test::writeReadBackPng(pixels, kListMesaSide, kListMesaSide,
                                 freshTestArtifact("list_fade_Es" + std::to_string(GetParam()) + ".png"));
    for (int y : {147, 152}) {
        const int32_t got = listMesaRgb(pixels, 100, y);
        EXPECT_TRUE(listMesaNear(got, listMesaHalf(listMesaStripeColour(5)))) << "row " << y << ": " << std::hex << got;
    }
    // A stripe wholly inside stays opaque.
    EXPECT_TRUE(listMesaNear(listMesaRgb(pixels, 100, 100), listMesaStripeColour(10)));
}

}  // namespace
}  // namespace keld::testing
