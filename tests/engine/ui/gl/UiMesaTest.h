#pragma once
// The base of the UI's Mesa tests: an application with one 2D layer drawn by
// the screen-queues pass over a grey clear, on a drawable of the test's size
// (one stage unit a pixel unless asked otherwise), with the test bundle as
// the resource root.
#include <memory>

#include "engine/app/KeldApplication.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Layer2D.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/files/BundleIndex.h"
#include "engine/graphics/renderer/ScreenQueuesPass.h"
#include "engine/graphics/shader/types/ShaderTypes.h"
#include "engine/ui/focus/FocusManager.h"
#include "engine/resources/ResourceMesaSupport.h"
#include "support/GlTestSupport.h"

namespace keld::testing {

class UiMesaTest : public ResourceMesaTest {
protected:
    // With unitPerPixel the stage is the drawable's size: one stage unit a
    // pixel, as most of these tests measure. Otherwise the stage is the one
    // the screen commit chose for the drawable.
    UiMesaTest(int width, int height, bool unitPerPixel = true)
        : width_(width), height_(height), unitPerPixel_(unitPerPixel) {}

    void beforeGraphics() override {
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        savedStage_ = {stageWidth(), stageHeight()};
        savedNavigationCount_ = FocusManager::navigationCount();
        test::useDrawableSize(width_, height_);
        if (unitPerPixel_) {
            setStageSize(float(width_), float(height_));
            safeAreaBounds().applySafeArea();
        }
    }
    void releaseResources() override {
        ScreenQueuesPass::uninstall(pass);
        delete app;
        app = nullptr;
        layer = nullptr;
        releaseUiObjects();
        releaseShaderTypes();
        DisplayObject::flushInvalidations();
    }
    void afterGraphics() override {
        File::setResourceRoot("");
        // A top-layer transition suspends navigation until a delayed call
        // that this test's frames never reached.
        globalDelayObject().cancelAll();
        while (FocusManager::navigationCount() < savedNavigationCount_) FocusManager::pushActive();
        while (FocusManager::navigationCount() > savedNavigationCount_) FocusManager::popActive();
        setStageSize(savedStage_.x, savedStage_.y);
        safeAreaBounds().applySafeArea();
    }
    // Pointers into the scene the application's deletion freed.
    virtual void releaseUiObjects() {}

    // The application, its 2D layer and the pass, clearing to grey/255.
    void makeLayerScene(int grey) {
        createShaderTypes();
        app = new KeldApplication();
        layer = new Layer2D();
        app->set2DLayer(layer);
        pass = ScreenQueuesPass::install();
        ASSERT_NE(pass, nullptr);
        const float clear = grey / 255.0f;
        pass->setClearColor(clear, clear, clear, 1.0f);
    }

    KeldApplication* app = nullptr;
    std::unique_ptr<ScreenQueuesPass> pass;
    Layer2D* layer = nullptr;

private:
    int width_, height_;
    bool unitPerPixel_;
    Vector2 savedStage_;
    int32_t savedNavigationCount_ = 1;
};

}  // namespace keld::testing
