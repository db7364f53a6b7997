#pragma once
// The UI Mesa tests of whole windows with text: the stage is the one the
// screen commit chose for the drawable, glyphs are made at the drawable's
// pixels per unit (ASCII only), and the font caches and the open-window count
// are emptied afterwards.
#include <gtest/gtest.h>

#include "engine/localisation/CharacterSet.h"
#include "engine/resources/font/DynamicFonts.h"
#include "engine/resources/font/FontData.h"
#include "engine/resources/font/FontFace.h"
#include "engine/ui/gl/UiMesaTest.h"
#include "engine/ui/windows/UILayer2D.h"
#include "engine/ui/windows/Window.h"
#include "support/AsciiGlyphs.h"

namespace keld::testing {

class UiTextMesaTest : public UiMesaTest {
protected:
    UiTextMesaTest(int width, int height) : UiMesaTest(width, height, false), textHeight_(height) {}

    void beforeGraphics() override {
        UiMesaTest::beforeGraphics();
        test::useAsciiGlyphs(float(textHeight_) / 320.0f);
    }
    void afterGraphics() override {
        test::releaseAsciiGlyphs();
        UiMesaTest::afterGraphics();
        Window::openWindowCount = 0;
    }
    // The application with a UI layer as its 2D layer, drawn over mid grey.
    UILayer2D* makeUiScene() {
        createShaderTypes();
        app = new KeldApplication();
        auto* ui = new UILayer2D();
        app->set2DLayer(ui);
        pass = ScreenQueuesPass::install();
        EXPECT_NE(pass, nullptr);
        if (pass) pass->setClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        return ui;
    }

private:
    int textHeight_;
};

}  // namespace keld::testing
