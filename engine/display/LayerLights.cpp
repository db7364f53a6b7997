// A layer's lights: the attached list (linked through the lights' own layer
// links), the candidates light selection reads, and the per-frame active
// list the renderer writes its light block from.
#include <algorithm>

#include "engine/core/object/GlobalEvents.h"
#include "engine/display/Layer.h"
#include "engine/scene/Light.h"

namespace keld {

namespace {

void leaveLayer(Light& light) {
    if (Layer* layer = light.layer()) layer->removeLight(&light);
}

void installLayerRemoval() { Light::setLayerRemoval(&leaveLayer); }
void removeLayerRemoval() { Light::setLayerRemoval(nullptr); }

}  // namespace

// A light destroyed on its own (a timed fade, a lost target) leaves its layer.
INITIALIZER(installLayerRemoval, removeLayerRemoval);

void Layer::addLight(Light* light) {
    if (!light || light->layer() == this) return;
    // Linked in another layer's list, it would corrupt both.
    if (Layer* old = light->layer()) old->removeLight(light);
    light->layerPrevious = lightsTail_;
    light->layerNext = nullptr;
    if (lightsTail_) {
        lightsTail_->layerNext = light;
    } else {
        lightsHead_ = light;
    }
    lightsTail_ = light;
    ++attachedLightCount_;
    selectableLights_.push_back(light);
    // The frame's rebuild never grows the list.
    activeLights_.reserve(size_t(attachedLightCount_));
    light->setLayer(this);
    light->turnOn();
}

void Layer::unlinkLight(Light* light) {
    // A light that only points at the layer (set without addLight) has no
    // links to undo.
    const bool linked = light->layerNext || lightsTail_ == light;
    if (!linked) {
        light->setLayer(nullptr);
        return;
    }
    if (light->layerPrevious) {
        light->layerPrevious->layerNext = light->layerNext;
    } else {
        lightsHead_ = light->layerNext;
    }
    if (light->layerNext) {
        light->layerNext->layerPrevious = light->layerPrevious;
    } else {
        lightsTail_ = light->layerPrevious;
    }
    light->layerPrevious = light->layerNext = nullptr;
    --attachedLightCount_;
    auto selectable = std::find(selectableLights_.begin(), selectableLights_.end(), light);
    if (selectable != selectableLights_.end()) selectableLights_.erase(selectable);
    // The renderer reads the active list until the next rebuild: a light
    // gone from the layer must not stay on it.
    auto active = std::find(activeLights_.begin(), activeLights_.end(), light);
    if (active != activeLights_.end()) activeLights_.erase(active);
    light->setLayer(nullptr);
}

Light* Layer::removeLight(Light* light) {
    if (!light || light->layer() != this) return light;
    unlinkLight(light);
    light->turnOff();
    return light;
}

void Layer::destroyLight(Light* light) {
    if (!light) return;
    if (light->layer() == this) unlinkLight(light);
    light->turnOff();
    light->destroy();
}

void Layer::destroyAllLights() {
    // Taken off the layer first: a light's deletion may reach the layer.
    Light* light = lightsHead_;
    lightsHead_ = lightsTail_ = nullptr;
    attachedLightCount_ = 0;
    selectableLights_.clear();
    activeLights_.clear();
    while (light) {
        Light* next = light->layerNext;
        light->layerPrevious = light->layerNext = nullptr;
        light->setLayer(nullptr);
        light->turnOff();
        light->destroy();
        light = next;
    }
}

void Layer::rebuildActiveLights() {
    activeLights_.clear();
    for (Light* light = lightsHead_; light; light = light->layerNext) {
        if (light->prepare()) insertActiveLight(light);
    }
}

void Layer::addActiveLight(Light* light) {
    if (!light || light->layer() != this) return;
    if (std::find(activeLights_.begin(), activeLights_.end(), light) != activeLights_.end()) return;
    insertActiveLight(light);
}

void Layer::insertActiveLight(Light* light) {
    // After every light of a lower or equal priority.
    auto at = std::upper_bound(activeLights_.begin(), activeLights_.end(), light->priority,
                               [](int32_t priority, const Light* other) { return priority < other->priority; });
    activeLights_.insert(at, light);
}

RenderLight* Layer::light(int index) {
    return index >= 0 && index < int(activeLights_.size()) ? activeLights_[size_t(index)] : nullptr;
}

}  // namespace keld
