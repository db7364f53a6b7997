#pragma once
// A 3D layer on Mesa for particle pictures: a square screen of `side`
// pixels whose camera shows z = 0 one unit per pixel, cleared to a grey,
// with the application running the frames; helpers to read, project and
// write the pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/app/KeldApplication.h"
#include "engine/core/os/FrameClock.h"
#include "engine/data/Data.h"
#include "engine/data/DataFile.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Layer3D.h"
#include "engine/files/BundleIndex.h"
#include "engine/graphics/renderer/ScreenQueuesPass.h"
#include "engine/graphics/shader/types/ShaderTypes.h"
#include "engine/core/object/Object.h"
#include "engine/particles/Effect.h"
#include "engine/particles/EmitterDefinition.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/resources/ResourceMesaSupport.h"
#include "engine/scene/Camera.h"
#include "support/TestArtifacts.h"

namespace keld::testing {

class ParticleLayerMesaTest : public ResourceMesaTest {
protected:
    explicit ParticleLayerMesaTest(int side, std::string pictureName) : side(side), pictureName(std::move(pictureName)) {}

    void beforeGraphics() override {
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        test::useDrawableSize(side, side);
        Effect::resetGlobals();
        setFrameRate(30.0f);
        // Bundled definitions are read anew by each test.
        releaseDefinitionCache();
    }
    void releaseResources() override {
        ScreenQueuesPass::uninstall(pass);
        delete app;
        app = nullptr;
        releaseShaderTypes();
        DisplayObject::flushInvalidations();
        deleteDeferredObjects();
    }
    void afterGraphics() override {
        releaseDefinitionCache();
        Effect::resetGlobals();
        resetFrameClock();
        File::setResourceRoot("");
    }

    // A new effect in the layer, made from a scene of the bundled effects
    // file; null (and a failure) when the scene is missing.
    Effect* addBundledEffect(const char* scene) {
        ScopedDataFile file("effects");
        const Data* node = findDataFileScene(scene);
        EXPECT_NE(node, nullptr) << scene << " in effects.keld";
        if (!node) return nullptr;
        auto* effect = new Effect(1.0f, 1.0f);
        layer->addChild(effect);
        effect->applyAttributes(*node);
        return effect;
    }

    // The application with its 3D layer, drawn over `clearGrey`.
    void makeLayer(float clearGrey) {
        createShaderTypes();
        app = new KeldApplication();
        layer = new Layer3D();
        layer->camera->setPortraitFieldOfView(false);
        layer->followScreenSize();
        app->set3DLayer(layer);
        pass = ScreenQueuesPass::install();
        ASSERT_NE(pass, nullptr);
        pass->setClearColor(clearGrey, clearGrey, clearGrey, 1.0f);
    }
    Bytes drawFrame() {
        app->runFrame();
        return readScreen(side, side);
    }

    // Screen pixel (bottom-left origin) of a point in `object`'s space.
    void project(const DisplayObject& object, const float in[3], float& sx, float& sy) const {
        const float* vp = layer->camera->viewProjection;
        const float* w = object.worldMatrix();
        float world[4];
        for (int r = 0; r < 4; ++r) world[r] = w[r] * in[0] + w[4 + r] * in[1] + w[8 + r] * in[2] + w[12 + r];
        float clip[4];
        for (int r = 0; r < 4; ++r)
            clip[r] = vp[r] * world[0] + vp[4 + r] * world[1] + vp[8 + r] * world[2] + vp[12 + r] * world[3];
        sx = (clip[0] / clip[3] * 0.5f + 0.5f) * float(side);
        sy = (clip[1] / clip[3] * 0.5f + 0.5f) * float(side);
    }
    // The largest drawn extent of a live particle of `system`.
    template <typename ParticleRecord>
    static float largestParticle(const ParticleSystem& system) {
        float largest = 0.0f;
        for (ParticleLink* l = system.firstParticle; l; l = l->next) {
            const auto* p = static_cast<const ParticleRecord*>(l);
            largest = std::max({largest, p->width * p->scaleX, p->height * p->scaleY});
        }
        return largest;
    }
    int brightness(const Bytes& pixels, int x, int y) const {
        const uint8_t* px = &pixels[(size_t(y) * size_t(side) + size_t(x)) * 4];
        return px[0] + px[1] + px[2];
    }
    void writePicture(const Bytes& pixels, const std::string& name) const {
        keld::test::writeReadBackPng(pixels, side, side,
                                     freshTestArtifact(pictureName + "_" + name + "_Es" + std::to_string(GetParam()) +
                                                       ".png"));
    }

    const int side;
    const std::string pictureName;
    KeldApplication* app = nullptr;
    std::unique_ptr<ScreenQueuesPass> pass;
    // Owned by the application.
    Layer3D* layer = nullptr;
};

}  // namespace keld::testing
