// The side file of a model file: its materials with their texture maps, the
// alternative textures of further texture sets (skins), a model-wide culling
// flag, named frame ranges and per-mesh light maps. The markup is outside
// input and read leniently: an absent key reads as empty or 0, a map of an
// unknown name and a render object without both light-map keys are skipped,
// and so is a render object whose index names no mesh.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "engine/data/Data.h"
#include "engine/resources/model/KeldModel.h"
#include "engine/resources/model/KeldModelMaterial.h"
#include "engine/resources/model/ModelSettings.h"
#include "engine/resources/model/Rkm2Collection.h"
#include "engine/resources/model/Rkm2Material.h"

namespace keld {

namespace {

std::array<float, 3> readColour(const Data& colour) {
    return {colour.child("r").floatValue(), colour.child("g").floatValue(), colour.child("b").floatValue()};
}

bool hasMapNamed(const Data& maps, std::string_view mapName) {
    for (int k = 0; k < maps.count(); ++k) {
        if (maps.element(k).child("name").text() == mapName) return true;
    }
    return false;
}

void readMap(Rkm2Collection& c, Rkm2Material& material, const Data& entry, const ModelSettings& settings,
             bool hasSpecularLevel) {
    const std::string& mapName = entry.child("name").text();
    const int32_t slot = KeldModelMaterial::mapIndexOfName(mapName);
    if (slot < 0 || (mapName == "Normal" && settings.noNormalMap) ||
        (mapName == "Specular Color" && hasSpecularLevel)) {
        return;
    }
    // Without full lighting only the diffuse map is drawn: the detail maps'
    // textures are registered but wait unloaded.
    const bool resident = c.texturesResident || slot == KeldModelMaterial::kDiffuseMap;
    // Null when the slot has its map already: the first of a slot stays.
    KeldModelMaterialMap* map = material.createMap(slot, resident);
    if (!map) return;
    map->used = true;
    // Set before any texture is assigned: these wait for their texture set.
    if (settings.deferTextures) map->retainLater = true;
    map->setTexture(entry.child("texture").text());
    map->setChannel(uint32_t(entry.child("channel").intValue()));
    if (mapName == "Normal") map->method = uint8_t(entry.child("method").intValue());
    if (const Data* channel = entry.find("mixMaskChannel")) map->mixMaskChannel = uint32_t(channel->intValue());
    if (const Data* mask = entry.find("mixMask")) map->setMixMask(mask->text());
    if (const Data* mixes = entry.find("mixes")) {
        // A tiling list shorter than the mixes reads 0 for the rest.
        const Data& tilingsX = entry.child("mixTilingsX");
        const Data& tilingsY = entry.child("mixTilingsY");
        for (int k = 0; k < mixes->count(); ++k) {
            map->addMix(k, mixes->element(k).text(), tilingsX.element(k).floatValue(),
                        tilingsY.element(k).floatValue());
        }
    }
}

void readMaterial(Rkm2Collection& c, Rkm2Material& material, const Data& entry, const ModelSettings& settings) {
    material.name = entry.child("name").text();
    if (const std::string* shader = entry.findText("shader")) material.shader = *shader;
    material.ambient = readColour(entry.child("ambient"));
    material.diffuse = readColour(entry.child("diffuse"));
    material.specular = readColour(entry.child("specular"));
    material.glossiness = entry.child("glossiness").floatValue();
    // Absent means 0, not the material's own 1: no specular light unasked.
    material.specularIntensity = entry.child("specularIntensity").floatValue();
    material.emission = entry.child("emission").floatValue();
    material.alphaOverride = entry.child("alphaOverride").intValue() != 0;
    material.hasAlphaFlag = entry.child("hasAlpha").intValue() != 0;
    const Data* maps = entry.find("maps");
    if (!maps) return;
    const bool hasSpecularLevel = hasMapNamed(*maps, "Specular Level");
    for (int k = 0; k < maps->count(); ++k) readMap(c, material, maps->element(k), settings, hasSpecularLevel);
}

// One "textureSets" entry: its first texture is the key, the others the key's
// alternatives for texture sets 1, 2, ... Only maps resident now take them.
void addTextureSet(Rkm2Collection& c, const Data& textures) {
    const int count = textures.count();
    const std::string& key = textures.element(0).text();
    // An empty key names no texture; matched against the empty names it
    // would give every map without a texture or mix mask the alternatives.
    if (count < 2 || key.empty()) return;
    for (KeldModelMaterial* material : c.materials) {
        if (!material) continue;
        for (KeldModelMaterialMap* map : material->maps) {
            if (!map || !map->used || !map->resident) continue;
            if (map->texture.name == key) {
                for (int a = 1; a < count; ++a) map->addTextureSet(textures.element(a).text());
            }
            if (map->mixMask.name == key) {
                for (int a = 1; a < count; ++a) map->addMixMaskSet(textures.element(a).text());
            }
            for (size_t layer = 0; layer < map->mixes.size(); ++layer) {
                if (map->mixes[layer].name != key) continue;
                for (int a = 1; a < count; ++a) map->addMixSet(int32_t(layer), textures.element(a).text());
            }
        }
    }
}

}  // namespace

void Rkm2Collection::readRenderObjects() {
    const Data* objects = sideData.find("renderObjects");
    if (!objects) return;
    for (int i = 0; i < objects->count(); ++i) {
        const Data& object = objects->element(i);
        const Data* channel = object.find("lightmapChannel");
        const Data* texture = object.find("lightmapTexture");
        if (!channel || !texture) continue;
        const int index = object.child("index").intValue();
        if (index < 0 || size_t(index) >= meshes.size()) continue;
        KeldModel& mesh = *meshes[size_t(index)];
        mesh.shaderName = object.child("shader").text();
        mesh.setLightMap(channel->intValue(), texture->text());
    }
}

void Rkm2Collection::readMaterialSets() {
    const ModelSettings& settings = getModelSettings(name);
    const Data* textureSetList = sideData.find("textureSets");
    textureSets = textureSetList ? std::max(textureSetList->child("texture").count(), 1) : 1;
    if (const Data* properties = sideData.find("properties")) {
        const Data* cull = properties->find("cullBackFaces");
        if (cull && cull->intValue() == 1) cullBackFaces = true;
    }
    const Data& materialList = sideData.child("materialSets").child("material");
    for (int i = 0; i < materialList.count(); ++i) {
        auto* material = new Rkm2Material(this, i);
        materials.push_back(material);
        readMaterial(*this, *material, materialList.element(i), settings);
    }
    if (textureSetList) {
        for (int s = 0; s < textureSetList->count(); ++s) {
            addTextureSet(*this, textureSetList->element(s).child("texture"));
        }
    }
    if (const Data* animations = sideData.find("animations")) {
        for (const auto& [animation, entry] : animations->children()) {
            const int32_t start = entry.child("start").intValue();
            const int32_t end = entry.child("end").intValue();
            addAnimationRange(animation, start, end);
            addAnimationRange(std::string(animation) + "_reverse", end, start);
        }
    }
}

}  // namespace keld
