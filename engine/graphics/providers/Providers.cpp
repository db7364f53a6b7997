// The installed providers of later subsystems and the frame's camera list.
#include <atomic>
#include <vector>

#include "engine/app/KeldApplication.h"
#include "engine/app/LayerSlot.h"
#include "engine/graphics/providers/DisplayObjectWalker.h"
#include "engine/graphics/providers/RenderCamera.h"
#include "engine/graphics/providers/RenderLayer.h"
#include "engine/graphics/providers/RenderLight.h"
#include "engine/graphics/providers/UIBounds.h"

namespace keld {

namespace {

std::atomic<IUIBounds*> boundsPointer{nullptr};
std::atomic<DisplayObjectWalker*> walkerPointer{nullptr};
std::atomic<LightLookup> lightLookup{nullptr};
std::atomic<MainLightFinder> mainLightFinder{nullptr};

// Render thread only; keeps its capacity, so steady frames do not allocate.
std::vector<RenderCamera*>& frameCameras() {
    static auto* list = new std::vector<RenderCamera*>();
    return *list;
}

void setIdentity(float* m) {
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

}  // namespace

IUIBounds* uiBounds() { return boundsPointer.load(); }
void setUIBounds(IUIBounds* bounds) { boundsPointer.store(bounds); }

DisplayObjectWalker* displayObjectWalker() { return walkerPointer.load(); }
void setDisplayObjectWalker(DisplayObjectWalker* walker) { walkerPointer.store(walker); }

void setLightLookup(LightLookup lookup) { lightLookup.store(lookup); }
LightLookup lightLookupHook() { return lightLookup.load(); }
RenderLight* lightById(uint16_t id) {
    LightLookup lookup = lightLookup.load();
    return lookup && id != 0 ? lookup(id) : nullptr;
}

void setMainLightFinder(MainLightFinder finder) { mainLightFinder.store(finder); }
MainLightFinder mainLightFinderHook() { return mainLightFinder.load(); }
RenderLight* findMainLight() {
    MainLightFinder finder = mainLightFinder.load();
    return finder ? finder() : nullptr;
}

RenderCamera::RenderCamera() {
    setIdentity(viewProjection);
    setIdentity(projection);
}

RenderCamera::~RenderCamera() {
    // A camera that dies mid-frame must not stay in the list.
    if (frameSlot < 0) return;
    std::vector<RenderCamera*>& list = frameCameras();
    for (RenderCamera*& entry : list) {
        if (entry == this) entry = nullptr;
    }
}

void RenderCamera::forwardVector(float out[3]) const {
    out[0] = -axes[2][0];
    out[1] = -axes[2][1];
    out[2] = -axes[2][2];
}

void registerCameraForFrame(RenderCamera* camera) {
    if (!camera || camera->frameSlot >= 0) return;
    std::vector<RenderCamera*>& list = frameCameras();
    if (list.size() >= 0x7FFF) return;
    camera->frameSlot = int16_t(list.size());
    list.push_back(camera);
}

void clearCameraFrameList() {
    std::vector<RenderCamera*>& list = frameCameras();
    for (RenderCamera* camera : list) {
        if (camera) camera->frameSlot = -1;
    }
    list.clear();
}

int frameCameraCount() { return int(frameCameras().size()); }

RenderCamera* frameCamera(int slot) {
    std::vector<RenderCamera*>& list = frameCameras();
    return slot >= 0 && slot < int(list.size()) ? list[size_t(slot)] : nullptr;
}

RenderLayer* renderLayer(LayerRole role) {
    KeldApplication* app = KeldApplication::current();
    if (!app) return nullptr;
    LayerSlot* slot = role == LayerRole::Scene3D   ? app->sceneLayer3D()
                      : role == LayerRole::Scene2D ? app->sceneLayer2D()
                                                   : app->topLayer();
    return dynamic_cast<RenderLayer*>(slot);
}

namespace {
constexpr LayerRole kPassOrder[] = {LayerRole::Scene3D, LayerRole::Scene2D, LayerRole::Top};
}  // namespace

void detachLayerQueues() {
    for (LayerRole role : kPassOrder) {
        if (RenderLayer* layer = renderLayer(role)) layer->detachQueuesFromPasses();
    }
}

void attachLayerQueues(RenderPass* pass) {
    if (!pass) return;
    for (LayerRole role : kPassOrder) {
        if (RenderLayer* layer = renderLayer(role)) layer->attachQueuesToPass(pass);
    }
}

}  // namespace keld
