#include "engine/resources/model/ModelData.h"

#include <algorithm>

#include "engine/core/string/PathNames.h"
#include "engine/core/string/Strings.h"
#include "engine/data/Data.h"
#include "engine/files/BundleIndex.h"
#include "engine/files/ResourceVariants.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/resources/model/ModelSettings.h"
#include "engine/resources/model/ModelUser.h"
#include "engine/resources/model/Rkm2Collection.h"

namespace keld {

namespace {

bool isModelFileName(std::string_view name) {
    const std::string extension = fileExtensionLowerCase(name);
    return extension == "rkm2" || extension == "rkm2json";
}

bool lightingOn() {
    IGraphics* graphics = graphicsInstance();
    return !graphics || graphics->renderSettings()->fullLighting;
}

}  // namespace

ModelData::ModelData(std::string resourceName) : ResourceFile(std::move(resourceName)) {
    className_ = "ModelData";
    format = isModelFileName(name) ? 0 : -1;
}

ModelData::~ModelData() {
    unload();
    // Users still listed must not keep links into a list that is gone.
    ModelUser* user = users_.first;
    while (user) {
        ModelUser* next = user->nextModelUser;
        user->previousModelUser = user->nextModelUser = nullptr;
        user = next;
    }
    users_ = {};
}

std::unique_ptr<KeldModelCollection> ModelData::newCollection(std::string_view prefix) const {
    std::string path(prefix);
    path += fileName;
    if (format != 0 || !File::isBundleResource(path)) return nullptr;
    auto model = std::make_unique<Rkm2Collection>();
    // Without lighting the tangent frames stay out.
    if (!lightingOn()) model->texturesResident = false;
    if (!model->load(path)) return nullptr;
    return model;
}

bool ModelData::load() {
    if (name.empty() || collection) return false;
    loaded = false;
    fileName = File::findTaggedVariant(name, File::defaultVariantTags.load(), &chosenTags);
    if (!File::isBundleResource(fileName)) return false;
    collection = newCollection("");
    if (!collection) return false;
    mediumCollection = newCollection("mq_");
    lowCollection = newCollection("lq_");
    hitCollection = newCollection("hit_");
    animationSource.reset();
    if (chosenTags & File::kTagLq) {
        auto source = std::make_unique<Rkm2Collection>();
        source->loadGeometry = false;
        source->loadMaterials = false;
        if (source->load(File::findTaggedVariant(name, 0))) animationSource = std::move(source);
    }

    collections = {};
    collectionCount = 0;
    for (KeldModelCollection* c : {collection.get(), mediumCollection.get(), lowCollection.get()}) {
        if (c) collections[size_t(collectionCount++)] = c;
    }
    animationCollection = animationSource ? animationSource.get() : collection.get();
    maxMeshCount = 0;
    for (int32_t i = 0; i < collectionCount; ++i) {
        maxMeshCount = std::max(maxMeshCount, int32_t(collections[size_t(i)]->meshes.size()));
    }

    const ModelSettings& settings = getModelSettings(name);
    if (settings.buildPickingCache || endsWith(name, "rkm2json")) collection->buildPickingCaches();
    // Without a graphics back end (a headless simulation) the CPU data is all
    // there is: meshes for ray tests, skeleton, clips, labels and points.
    if (graphicsFactory()) {
        for (int32_t i = 0; i < collectionCount; ++i) collections[size_t(i)]->uploadAll(settings.keepCpuCopy);
    }
    if (hitCollection) hitCollection->convertToPickingMeshes();

    animationNames.clear();
    animationRanges.clear();
    if (const Data* side = collection->sideFileData()) readAnimations(*side);

    loaded = true;
    for (ModelUser* user = users_.first; user;) {
        // A user may leave the list while it hears of the load.
        ModelUser* next = user->nextModelUser;
        user->onModelDataLoaded();
        user = next;
    }
    dispatchEvent(LOADED);
    return true;
}

void ModelData::readAnimations(const Data& sideFile) {
    const Data* animations = sideFile.find("animations");
    if (!animations) return;
    for (const auto& [animationName, entry] : animations->children()) {
        const int32_t start = entry.child("start").intValue();
        const int32_t end = entry.child("end").intValue();
        animationNames.emplace_back(animationName);
        animationRanges.push_back(int32_t(uint32_t(end) << 16 | (uint32_t(start) & 0xffffu)));
    }
}

void ModelData::unload() {
    for (ModelUser* user = users_.first; user;) {
        ModelUser* next = user->nextModelUser;
        user->onModelDataUnloaded();
        user = next;
    }
    dispatchEvent(UNLOADED);
    collection.reset();
    mediumCollection.reset();
    lowCollection.reset();
    hitCollection.reset();
    animationSource.reset();
    collections = {};
    collectionCount = 0;
    animationCollection = nullptr;
    loaded = false;
}

void ModelData::releaseUse() {
    const int32_t before = useCount--;
    if (!persistent && before <= 1 && collection) unload();
}

void ModelData::addUser(ModelUser* user) {
    if (!user || user->nextModelUser || user->previousModelUser || user == users_.last) return;
    if (users_.first) {
        users_.last->nextModelUser = user;
        user->previousModelUser = users_.last;
    } else {
        users_.first = user;
    }
    users_.last = user;
    ++users_.count;
}

void ModelData::removeUser(ModelUser* user) {
    if (!user || (!user->nextModelUser && user != users_.last)) return;
    if (user == users_.first) users_.first = user->nextModelUser;
    if (user == users_.last) users_.last = user->previousModelUser;
    if (user->previousModelUser) user->previousModelUser->nextModelUser = user->nextModelUser;
    if (user->nextModelUser) user->nextModelUser->previousModelUser = user->previousModelUser;
    user->previousModelUser = user->nextModelUser = nullptr;
    --users_.count;
}

}  // namespace keld
