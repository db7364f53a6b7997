#pragma once
// Test doubles of what later subsystems hand the renderer (cameras, lights,
// layers, the display-object walker, UI bounds, geometry, passes), and a
// fixture that runs the renderer on the recording back end.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <string>
#include <vector>

#include "engine/app/Device.h"
#include "engine/app/LayerSlot.h"
#include "engine/core/object/Reference.h"
#include "engine/graphics/context/BootGraphicsPrefs.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/context/GraphicsStartup.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/KdBuffer.h"
#include "engine/graphics/objects/KdGraphicsDriver.h"
#include "engine/graphics/objects/KdIndexBuffer.h"
#include "engine/graphics/objects/KdShader.h"
#include "engine/graphics/objects/KdTexture.h"
#include "engine/graphics/objects/KdUniformBuffer.h"
#include "engine/graphics/providers/DisplayObjectWalker.h"
#include "engine/graphics/providers/RenderCamera.h"
#include "engine/graphics/providers/RenderLayer.h"
#include "engine/graphics/providers/RenderLight.h"
#include "engine/graphics/providers/UIBounds.h"
#include "engine/graphics/providers/VertexSource.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/graphics/recording/RecordingLog.h"
#include "engine/graphics/recording/RecordingShaders.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/graphics/renderer/RenderPass.h"
#include "engine/graphics/shader/source/ShaderFiles.h"

namespace keld::testing {

// Spins until `ready` holds or ten seconds of real time passed (a guard
// against a hang, not a timing under test); returns ready().
template <class Ready>
bool waitUntil(Ready ready) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ready() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    return ready();
}

struct TestCamera : RenderCamera {};

// A light whose records are `firstBytes` and `secondBytes` bytes of its id.
struct TestLight : RenderLight {
    uint32_t firstBytes = 16;
    uint32_t secondBytes = 8;
    int geometryUpdates = 0;
    void countRecords(LightRecordCount& count) const override {
        count.firstBytes += firstBytes;
        count.secondBytes += secondBytes;
    }
    void writeRecords(uint8_t*& first, uint8_t*& second) override {
        std::memset(first, int(lightId), firstBytes);
        std::memset(second, 0x80 | int(lightId), secondBytes);
        first += firstBytes;
        second += secondBytes;
    }
    void updateLightGeometry() override { ++geometryUpdates; }
};

// A layer of the application frame that hands the renderer its camera and
// lights and counts its frame steps.
struct TestLayer : LayerSlot, RenderLayer {
    RenderCamera* camera = nullptr;
    std::vector<RenderLight*> lights;
    std::vector<std::string>* journal = nullptr;
    std::string name = "layer";
    RenderCamera* renderCamera() override { return camera; }
    int lightCount() const override { return int(lights.size()); }
    RenderLight* light(int index) override { return lights[size_t(index)]; }
    void fillQueues() override {
        registerCameraForFrame(camera);
        if (journal) journal->push_back(name + ".render");
    }
    void afterRender() override {
        if (journal) journal->push_back(name + ".afterRender");
    }
    void attachQueuesToPass(RenderPass* pass) override {
        if (journal) journal->push_back(name + ".attach " + (pass ? pass->name : "none"));
    }
    void detachQueuesFromPasses() override {
        if (journal) journal->push_back(name + ".detach");
    }
};

struct TestWalker : DisplayObjectWalker {
    int viewportPasses = 0;
    std::vector<float> speculars;
    std::vector<std::pair<float, float>> glosses;
    ReferenceObject* object = nullptr;
    uint16_t objectId = 0;
    int graphicsStateRefreshes = 0;
    int materialRefreshes = 0;
    int lightingModeChanges = 0;
    void reapplyViewports() override { ++viewportPasses; }
    void applyGlobalSpecular(float intensity) override { speculars.push_back(intensity); }
    void applyGlobalGloss(float multiplier, float add) override { glosses.push_back({multiplier, add}); }
    ReferenceObject* findById(uint16_t id) override { return id == objectId ? object : nullptr; }
    void refreshGraphicsState() override { ++graphicsStateRefreshes; }
    void refreshMaterials() override { ++materialRefreshes; }
    void onLightingModeChanged() override { ++lightingModeChanges; }
};

struct TestUIBounds : IUIBounds {
    float w = 0.0f;
    float h = 0.0f;
    int safeAreaUpdates = 0;
    float width() const override { return w; }
    float height() const override { return h; }
    void setWidth(float width) override { w = width; }
    void setHeight(float height) override { h = height; }
    float getX() const override { return 0.0f; }
    float getY() const override { return 0.0f; }
    float scale() const override { return 1.0f; }
    void applySafeArea() override { ++safeAreaUpdates; }
    float getScreenWidth() const override { return w; }
    float getScreenHeight() const override { return h; }
    Vector2 toUIUnits(float x, float y) const override { return {x, y}; }
};

// Geometry of plain arrays: float3 positions, optional float3 normals,
// RGBA colours and float2 uv.
struct TestGeometry : VertexSource {
    std::vector<float> positions;
    std::vector<float> normals;
    std::vector<uint8_t> colors;
    std::vector<float> uvs;
    uint32_t vertexCount() const override { return uint32_t(positions.size() / 3); }
    bool findArray(int id, VertexArrayView& out) const override {
        if (id == kStreamNormal && !normals.empty()) {
            out = {reinterpret_cast<const uint8_t*>(normals.data()), 12, 12, 3};
            return true;
        }
        if (id == kStreamColor && !colors.empty()) {
            out = {colors.data(), 4, 4, 0};
            return true;
        }
        if (id == 5 && !uvs.empty()) {
            out = {reinterpret_cast<const uint8_t*>(uvs.data()), 8, 8, 2};
            return true;
        }
        return false;
    }
    bool positionsAt(float, PositionFrames& out) override {
        if (positions.empty()) return false;
        out.first = {reinterpret_cast<const uint8_t*>(positions.data()), 12, 12, 3};
        return true;
    }
};

// A pass that counts and fills fixed byte counts with a marker byte and
// journals its frame steps.
struct TestPass : RenderPass {
    uint32_t indexBytes = 0;
    uint32_t vertexBytes = 0;
    uint8_t marker = 0xAB;
    std::vector<std::string>* journal = nullptr;
    std::string tag = "pass";
    explicit TestPass(const char* name = "TestPass") : RenderPass(name) {}
    void note(const char* step) {
        if (journal) journal->push_back(tag + "." + step);
    }
    void prepare() override { note("prepare"); }
    void countGeometry(GeometryCount& count) override {
        count.indexBytes += indexBytes;
        count.vertexBytes += vertexBytes;
        note("count");
    }
    void fillGeometry(GeometryFill& fill) override {
        if (fill.indexCursor) std::memset(fill.indexCursor, marker, indexBytes);
        std::memset(fill.vertexCursor, marker, vertexBytes);
        if (fill.indexCursor) fill.indexCursor += indexBytes;
        fill.vertexCursor += vertexBytes;
        note("fill");
    }
    void finishFill() override { note("finishFill"); }
    void render() override { note("render"); }
    void finish() override { note("finish"); }
    void releaseTargets() override { note("releaseTargets"); }
    void resize() override { note("resize"); }
};

// Runs each test on the recording back end at a screen size, with a clean
// log, and stops graphics afterwards.
class RecordingGraphicsTest : public ::testing::Test {
protected:
    RecordingProfile profile = RecordingProfile::MesaEs3;
    int32_t screenWidth = 640;
    int32_t screenHeight = 480;

    void SetUp() override {
        // The hooks the engine's start-up installed stay for the tests after.
        savedWalker_ = displayObjectWalker();
        savedBounds_ = uiBounds();
        savedMainLight_ = mainLightFinderHook();
        savedLookup_ = lightLookupHook();
        resetDeviceValues();
        // Shader files a test read from the test bundle (the Mesa tests) would
        // give the built-in shaders those files' interface instead of the
        // default; building a shader splits its file, so no pieces, no files.
        if (!sourcePieceCache().empty() && KdShader::registry().liveCount() == 0) clearShaderFileCaches();
        recordingLog().clear();
        // Without a documents folder the prefs stay in memory: those of a
        // test's renderer before this one (a Mesa run's "lighting" 0) would
        // be this renderer's start-up options.
        resetBootGraphicsPrefs();
        startRecordingGraphics(profile, screenWidth, screenHeight);
    }
    void TearDown() override {
        stopRecordingGraphics();
        clearRecordingShaders();
        resetBootGraphicsPrefs();
        resetDeviceValues();
        setDisplayObjectWalker(savedWalker_);
        setUIBounds(savedBounds_);
        setMainLightFinder(savedMainLight_);
        setLightLookup(savedLookup_);
    }
    IGraphics& graphics() { return *graphicsInstance(); }
    // The log lines since the last clear that begin with `prefix`.
    std::vector<std::string> log(const std::string& prefix = "") { return recordingLog().lines(prefix); }

private:
    DisplayObjectWalker* savedWalker_ = nullptr;
    IUIBounds* savedBounds_ = nullptr;
    MainLightFinder savedMainLight_ = nullptr;
    LightLookup savedLookup_ = nullptr;
};

}  // namespace keld::testing
