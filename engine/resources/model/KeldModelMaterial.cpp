#include "engine/resources/model/KeldModelMaterial.h"

#include <cmath>

#include "engine/files/ResourceVariants.h"
#include "engine/resources/texture/TextureData.h"

namespace keld {

namespace {

bool isRealTexture(const TextureData* texture) {
    return texture != nullptr && texture != TextureData::emptyTexture();
}

// Tilings this close to 1 count as none.
constexpr float kTilingTolerance = 0.001f;

}  // namespace

// --- KeldModelMaterialMap ----------------------------------------------------

KeldModelMaterialMap::KeldModelMaterialMap(KeldModelCollection* owner, bool isResident)
    : resident(isResident), collection(owner) {
    mixMask.texture = TextureData::emptyTexture();
}

KeldModelMaterialMap::KeldModelMaterialMap(SharedTag) : used(false) {
    mixMask.texture = TextureData::emptyTexture();
    texture.texture = TextureData::emptyTexture();
}

KeldModelMaterialMap::~KeldModelMaterialMap() {
    forEachRecord([this](MaterialMapTexture& record) { releaseRecord(record); });
}

KeldModelMaterialMap* KeldModelMaterialMap::sharedEmpty() {
    // Never destroyed: materials of caches torn down at exit still compare
    // their entries against it. It holds no texture use.
    static KeldModelMaterialMap* const empty = new KeldModelMaterialMap(SharedTag{});
    return empty;
}

template <typename Fn>
void KeldModelMaterialMap::forEachRecord(Fn&& fn) {
    fn(texture);
    for (MaterialMapTexture& record : textureSets) fn(record);
    fn(mixMask);
    for (MaterialMapTexture& record : mixMaskSets) fn(record);
    for (MaterialMapTexture& record : mixes) fn(record);
    for (auto& list : mixSets) {
        for (MaterialMapTexture& record : list) fn(record);
    }
}

void KeldModelMaterialMap::retainRecord(MaterialMapTexture& record) {
    if (record.retained || !isRealTexture(record.texture)) return;
    record.texture->retain();
    record.retained = true;
}

void KeldModelMaterialMap::releaseRecord(MaterialMapTexture& record) {
    if (!record.retained) return;
    record.retained = false;
    if (isRealTexture(record.texture)) record.texture->release();
}

void KeldModelMaterialMap::assign(MaterialMapTexture& record, std::string_view name) {
    record.name = std::string(name);
    record.texture = TextureData::getOrCreate(name);
    if (!isRealTexture(record.texture)) return;
    if (!retainLater && resident && used) retainRecord(record);
    record.hasDaVariant = File::hasTaggedVariant(record.name, File::kTagDa);
}

void KeldModelMaterialMap::replace(MaterialMapTexture& record, std::string_view name) {
    // A record that already holds a texture gives up its use first, so the
    // new texture's use is the only one it holds.
    record.name.clear();
    releaseRecord(record);
    record.hasDaVariant = false;
    record.texture = TextureData::emptyTexture();
    assign(record, name);
}

void KeldModelMaterialMap::setTexture(std::string_view name) { replace(texture, name); }

void KeldModelMaterialMap::setMixMask(std::string_view name) { replace(mixMask, name); }

void KeldModelMaterialMap::addTextureSet(std::string_view name) { assign(textureSets.emplace_back(), name); }

void KeldModelMaterialMap::addMixMaskSet(std::string_view name) { assign(mixMaskSets.emplace_back(), name); }

void KeldModelMaterialMap::addMix(int32_t mixIndex, std::string_view name, float tileX, float tileY) {
    if (mixIndex < 0) return;
    if (mixTilings.size() <= size_t(mixIndex)) mixTilings.resize(size_t(mixIndex) + 1, {1.0f, 1.0f});
    mixTilings[size_t(mixIndex)] = {tileX, tileY};
    if (std::fabs(tileX - 1.0f) >= kTilingTolerance || std::fabs(tileY - 1.0f) >= kTilingTolerance) {
        hasTiling = true;
    }
    if (mixIndex == 0) {
        setTexture(name);
        return;
    }
    // Mixes arrive in order; one out of order leaves empty records before it
    // rather than writing past the list.
    if (mixes.size() < size_t(mixIndex)) mixes.resize(size_t(mixIndex));
    replace(mixes[size_t(mixIndex) - 1], name);
}

void KeldModelMaterialMap::addMixSet(int32_t mixIndex, std::string_view name) {
    if (mixIndex < 0) return;
    if (mixSets.size() <= size_t(mixIndex)) mixSets.resize(size_t(mixIndex) + 1);
    assign(mixSets[size_t(mixIndex)].emplace_back(), name);
}

void KeldModelMaterialMap::setResident(bool on) {
    if (!used || resident == on) return;
    resident = on;
    if (on) {
        forEachRecord([this](MaterialMapTexture& record) { retainRecord(record); });
    } else {
        forEachRecord([this](MaterialMapTexture& record) { releaseRecord(record); });
    }
}

void KeldModelMaterialMap::retainTextureSet(int32_t set) {
    if (!used || !resident) return;
    // The same records a material state for the set takes, through the same
    // choice.
    retainRecord(const_cast<MaterialMapTexture&>(textureForSet(set)));
    retainRecord(const_cast<MaterialMapTexture&>(mixMaskForSet(set)));
    for (size_t mix = 0; mix < mixes.size(); ++mix) {
        retainRecord(const_cast<MaterialMapTexture&>(mixForSet(mix, set)));
    }
}

namespace {

const MaterialMapTexture& forSet(const MaterialMapTexture& main, const std::vector<MaterialMapTexture>* sets,
                                 int32_t set) {
    if (set <= 0 || sets == nullptr || sets->size() <= size_t(set - 1)) return main;
    return (*sets)[size_t(set - 1)];
}

}  // namespace

const MaterialMapTexture& KeldModelMaterialMap::textureForSet(int32_t set) const {
    return forSet(texture, &textureSets, set);
}

const MaterialMapTexture& KeldModelMaterialMap::mixMaskForSet(int32_t set) const {
    return forSet(mixMask, &mixMaskSets, set);
}

const MaterialMapTexture& KeldModelMaterialMap::mixForSet(size_t mix, int32_t set) const {
    if (mix >= mixes.size()) {
        static const MaterialMapTexture none{std::string(), false, false, TextureData::emptyTexture()};
        return none;
    }
    return forSet(mixes[mix], mix < mixSets.size() ? &mixSets[mix] : nullptr, set);
}

// --- KeldModelMaterial -------------------------------------------------------

KeldModelMaterial::KeldModelMaterial(KeldModelCollection* owner, int32_t materialIndex)
    : index(materialIndex), collection(owner) {
    maps.fill(KeldModelMaterialMap::sharedEmpty());
}

KeldModelMaterial::~KeldModelMaterial() {
    KeldModelMaterialMap* empty = KeldModelMaterialMap::sharedEmpty();
    for (KeldModelMaterialMap*& map : maps) {
        if (map != empty) delete map;
        map = empty;
    }
}

KeldModelMaterialMap* KeldModelMaterial::createMap(int32_t mapIndex, bool resident) {
    if (mapIndex < 0 || mapIndex >= kMapCount) return nullptr;
    KeldModelMaterialMap*& entry = maps[size_t(mapIndex)];
    if (entry != KeldModelMaterialMap::sharedEmpty()) return nullptr;
    entry = new KeldModelMaterialMap(collection, resident);
    return entry;
}

int32_t KeldModelMaterial::mapIndexOfName(std::string_view name) {
    if (name == "Diffuse Color") return kDiffuseMap;
    if (name == "Bump") return kBumpMap;
    if (name == "Normal") return kNormalMap;
    if (name == "Specular Level" || name == "Specular Color") return kSpecularMap;
    if (name == "Reflection") return kReflectionMap;
    if (name == "Glossiness") return kGlossinessMap;
    return -1;
}

}  // namespace keld
