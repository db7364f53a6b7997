// The texture registry: the static operations of TextureData that share
// textures by name, and the process-wide events that reach every registered
// texture. The registry owns its textures; only UNLOAD_TEXTURES deletes them.
// Game-and-render thread only, no lock.
#include <map>
#include <string>
#include <string_view>

#include "engine/app/KeldApplication.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/resources/texture/BuiltInTextures.h"
#include "engine/resources/texture/TextureData.h"

namespace keld {

namespace {

using TextureMap = std::map<std::string, TextureData*, std::less<>>;

TextureMap& textureMap() {
    static auto* textures = new TextureMap;
    return *textures;
}

// The file name without directories and extension, as a view of `name`
// (look-ups must not allocate).
std::string_view normaliseTextureName(std::string_view name) {
    name = name.substr(name.rfind('/') + 1);
    return name.substr(0, name.rfind('.'));
}

TextureData* registerTexture(std::string_view name, TextureData* texture) {
    textureMap().emplace(std::string(normaliseTextureName(name)), texture);
    return texture;
}

void onPostUpdate(Event*) {
    for (TextureData* texture : TextureData::renderTargetTextures()) {
        if (texture->useCount < 1 && !texture->persistent) {
            texture->loaded = false;
            texture->unload();
        }
    }
}

void onUnloadTextures(Event*) {
    // Taken out first: a texture's last words must not find itself.
    TextureMap doomed;
    doomed.swap(textureMap());
    for (auto& [name, texture] : doomed) delete texture;
    deleteBuiltInTextures();
}

void onTextureRegistryReleaseGpuResources(Event*) {
    for (auto& [name, texture] : textureMap()) texture->releaseGpuResources();
}

void onTextureRegistryRestoreGpuResources(Event*) {
    for (auto& [name, texture] : textureMap()) texture->restoreGpuResources();
}

struct TextureRegistryListener {
    int id;
    void (*function)(Event*);
};
constexpr TextureRegistryListener kTextureRegistryListeners[] = {
    {GlobalEvents::POST_UPDATE, &onPostUpdate},
    {GlobalEvents::UNLOAD_TEXTURES, &onUnloadTextures},
    {GlobalEvents::RELEASE_GPU_RESOURCES, &onTextureRegistryReleaseGpuResources},
    {GlobalEvents::RESTORE_GPU_RESOURCES, &onTextureRegistryRestoreGpuResources},
};

void addTextureRegistryListeners() {
    for (const TextureRegistryListener& l : kTextureRegistryListeners) GlobalEvents::addEventListener(l.id, FunctionFunctor<Event*>(l.function));
}

void removeTextureRegistryListeners() {
    for (const TextureRegistryListener& l : kTextureRegistryListeners) GlobalEvents::removeEventListener(l.id, FunctionFunctor<Event*>(l.function));
}

INITIALIZER(addTextureRegistryListeners, removeTextureRegistryListeners);

}  // namespace

TextureData* TextureData::find(std::string_view name) {
    TextureMap& textures = textureMap();
    const auto it = textures.find(normaliseTextureName(name));
    return it == textures.end() ? nullptr : it->second;
}

TextureData* TextureData::getOrLoad(std::string_view name) {
    if (name.empty()) return nullptr;
    if (TextureData* texture = find(name)) {
        if (!texture->isReady()) texture->load();
        return texture;
    }
    auto* texture = new TextureData(std::string(name));
    if (!texture->load()) {
        delete texture;
        return nullptr;
    }
    return registerTexture(name, texture);
}

TextureData* TextureData::acquire(std::string_view name) {
    TextureData* texture = getOrLoad(name);
    if (texture) texture->retain();
    return texture;
}

void TextureData::preload(std::string_view name) {
    if (isQuitRequested() || name.empty()) return;
    if (TextureData* texture = getOrLoad(name)) texture->persistent = true;
}

TextureData* TextureData::getOrCreate(std::string_view name) {
    if (name.empty()) return emptyTexture();
    if (TextureData* texture = find(name)) return texture;
    return registerTexture(name, new TextureData(std::string(name)));
}

void TextureData::loadWithOptions(std::string_view name, void* data, int64_t size, int32_t pixelFormat,
                                  int32_t width, int32_t height) {
    if (name.empty()) return;
    TextureData* texture = find(name);
    if (texture) {
        texture->unload();
    } else {
        texture = registerTexture(name, new TextureData(std::string(name)));
    }
    texture->loadFromMemory(data, size, pixelFormat, width, height);
    texture->persistent = true;
}

void TextureData::dropPersistence(std::string_view name) {
    TextureData* texture = name.empty() ? nullptr : find(name);
    if (!texture || !texture->persistent) return;
    texture->persistent = false;
    if (texture->useCount < 1) texture->unload();
}

std::vector<TextureData*>& TextureData::renderTargetTextures() {
    static auto* textures = new std::vector<TextureData*>;
    return *textures;
}

}  // namespace keld
