#pragma once
// The game's windows drawn through the renderer on Mesa at 1280 x 720 (UI
// bounds 568.9 x 320) over a white clear, with the game's atlas frames, text
// styles and a crystal wallet of 120: the scene, a frame read back and kept
// as a PNG artifact, and the colour arithmetic the checks compare with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "engine/display/SafeAreaBounds.h"
#include "engine/ui/gl/UiMesaTest.h"
#include "framework/currency/GameCurrency.h"
#include "framework/currency/GameCurrencyAmount.h"
#include "game/app/AtlasFrameTable.h"
#include "game/app/TextStyleTable.h"
#include "support/AsciiGlyphs.h"
#include "support/TestArtifacts.h"
#include "support/UiTestSupport.h"
#include "tests/game/app/GameTablesScope.h"

namespace keld::testing {

class GameWindowMesaTest : public UiMesaTest {
protected:
    static constexpr int kWidth = 1280, kHeight = 720;
    static constexpr float kScale = 2.25f;

    GameWindowMesaTest() : UiMesaTest(kWidth, kHeight) {}

    void beforeGraphics() override {
        UiMesaTest::beforeGraphics();
        scaleBefore_ = safeAreaBounds().scale();
        safeAreaBounds().setUIScale(kScale);
        safeAreaBounds().applySafeArea();
        test::useAsciiGlyphs(1.0f);
    }
    void afterGraphics() override {
        test::releaseAsciiGlyphs();
        safeAreaBounds().setUIScale(scaleBefore_);
        GameCurrency::resetModule();
        UiMesaTest::afterGraphics();
    }
    void releaseUiObjects() override { stepper.reset(); }

    // The game's tables, a crystal wallet of 120 current, and the layer scene.
    void setUpScene() {
        game::AtlasFrameTable::registerAll(false, 1.0f);
        game::TextStyleTable::registerAll();
        GameCurrency::create("crystals", "Crystals", "crystal", "crystal_icon", 0, 0)->group = 9;
        GameCurrencyAmount start;
        start.setAmount("crystals", 120);
        GameCurrency::setWallet(1, &start);
        GameCurrency::setCurrentWallet(1);
        makeLayerScene(255);
        stepper = std::make_unique<FrameStepper>(*app, 30.0f);
    }
    // Draws twice, keeps the frame as a PNG and gives it back.
    Bytes drawFrame(const char* name) {
        stepper->step(2);
        app->draw();
        app->draw();
        Bytes pixels = readScreen(kWidth, kHeight);
        test::writeReadBackPng(pixels, kWidth, kHeight, freshTestArtifact(name));
        return pixels;
    }

    static int32_t rgbAt(const Bytes& pixels, float uiX, float uiY) {
        const int x = int(uiX * kScale), y = int(uiY * kScale);
        const uint8_t* p = &pixels[(size_t(y) * kWidth + size_t(x)) * 4];
        return int32_t(p[0]) << 16 | int32_t(p[1]) << 8 | int32_t(p[2]);
    }
    static int channel(int32_t rgb, int shift) { return (rgb >> shift) & 255; }
    // The colour at alpha over another.
    static int32_t over(int32_t colour, float alpha, int32_t under) {
        int32_t out = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const float v = float(channel(colour, shift)) * alpha + float(channel(under, shift)) * (1.0f - alpha);
            out |= int32_t(std::lround(v)) << shift;
        }
        return out;
    }
    // The largest difference of one channel.
    static int distance(int32_t a, int32_t b) {
        int most = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            most = std::max(most, std::abs(channel(a, shift) - channel(b, shift)));
        }
        return most;
    }

    test::GameTablesScope tables;
    std::unique_ptr<FrameStepper> stepper;

private:
    float scaleBefore_ = 1.0f;
};

}  // namespace keld::testing
