// The model cache: the static operations of ModelData that share models by
// resource name, the process-wide events that reach every cached model, and
// the renderer's lighting switch. The cache owns its models; only
// RELEASE_RESOURCES deletes them. Game-and-render thread only, no lock.
#include <map>
#include <string>
#include <string_view>

#include "engine/app/KeldApplication.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/context/GraphicsStartup.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/resources/model/KeldModelCollection.h"
#include "engine/resources/model/ModelData.h"

namespace keld {

namespace {

using ModelMap = std::map<std::string, ModelData*, std::less<>>;

ModelMap& modelMap() {
    static auto* models = new ModelMap;
    return *models;
}

void onReleaseResources(Event*) {
    // Taken out first: a model's last words must not find itself.
    ModelMap doomed;
    doomed.swap(modelMap());
    for (auto& [name, model] : doomed) delete model;
}

void onReleaseGpuResources(Event*) {
    for (auto& [name, model] : modelMap()) model->unload();
}

void onRestoreGpuResources(Event*) {
    for (auto& [name, model] : modelMap()) {
        if (model->persistent || model->useCount > 0) model->load();
    }
}

void onLightingChanged() {
    IGraphics* graphics = graphicsInstance();
    if (graphics && graphics->renderSettings()->fullLighting) {
        ModelData::resumeAllGraphics();
    } else {
        ModelData::suspendAllGraphics();
    }
}

struct Listener {
    int id;
    void (*function)(Event*);
};
constexpr Listener kListeners[] = {
    {GlobalEvents::RELEASE_RESOURCES, &onReleaseResources},
    {GlobalEvents::RELEASE_GPU_RESOURCES, &onReleaseGpuResources},
    {GlobalEvents::RESTORE_GPU_RESOURCES, &onRestoreGpuResources},
};

void addModelCacheListeners() {
    for (const Listener& l : kListeners) GlobalEvents::addEventListener(l.id, FunctionFunctor<Event*>(l.function));
    setModelLightingHook(&onLightingChanged);
}

void removeModelCacheListeners() {
    setModelLightingHook(nullptr);
    for (const Listener& l : kListeners) GlobalEvents::removeEventListener(l.id, FunctionFunctor<Event*>(l.function));
}

INITIALIZER(addModelCacheListeners, removeModelCacheListeners);

}  // namespace

ModelData* ModelData::find(std::string_view name) {
    ModelMap& models = modelMap();
    const auto it = models.find(name);
    return it == models.end() ? nullptr : it->second;
}

ModelData* ModelData::getOrLoad(std::string_view name) {
    if (name.empty()) return nullptr;
    if (ModelData* model = find(name)) {
        if (!model->loaded) model->load();
        return model;
    }
    auto* model = new ModelData(std::string(name));
    if (!model->load()) {
        delete model;
        return nullptr;
    }
    modelMap().emplace(std::string(name), model);
    return model;
}

ModelData* ModelData::acquire(std::string_view name) {
    ModelData* model = getOrLoad(name);
    if (!model) return nullptr;
    ++model->useCount;
    if (!model->loaded) model->load();
    return model;
}

ModelData* ModelData::preload(std::string_view name) {
    if (isQuitRequested()) return nullptr;
    ModelData* model = getOrLoad(name);
    if (model) model->persistent = true;
    return model;
}

void ModelData::unpersist(std::string_view name) {
    ModelData* model = name.empty() ? nullptr : find(name);
    if (!model || !model->persistent) return;
    model->persistent = false;
    if (model->useCount <= 0) model->unload();
}

void ModelData::resumeAllGraphics() {
    IGraphics* graphics = graphicsInstance();
    if (!graphics || !graphics->renderSettings()->fullLighting) return;
    for (auto& [name, model] : modelMap()) {
        for (int32_t i = 0; i < model->collectionCount; ++i) model->collections[size_t(i)]->resumeGraphics();
    }
}

void ModelData::suspendAllGraphics() {
    for (auto& [name, model] : modelMap()) {
        for (int32_t i = 0; i < model->collectionCount; ++i) model->collections[size_t(i)]->suspendGraphics();
    }
}

ModelData* ModelData::emptyModel() {
    static auto* empty = new ModelData(std::string());
    return empty;
}

}  // namespace keld
