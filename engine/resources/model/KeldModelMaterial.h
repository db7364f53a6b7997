#pragma once
// A model material: colours, lighting factors and six texture maps. A map
// holds a main texture, an optional mix mask with further mix textures and
// their tilings, and per-texture-set alternatives of all of them, so that one
// model draws with several texture sets (skins).
//
// Textures come from the texture registry by name without loading; a map
// loads them by retaining them (one use per record) while it is resident.
// TextureData::emptyTexture stands for "no texture" and is never retained.
//
// Texture for a texture set s: set 0 takes the main record; set s > 0 takes
// alternative s - 1 of the matching list when the list is that long, the
// main record otherwise (textureForSet, mixMaskForSet, mixForSet).
//
// Game-and-render thread only.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object/EventDispatcher.h"

namespace keld {

class KeldModelCollection;
class TextureData;

// One texture of a map.
struct MaterialMapTexture {
    std::string name;
    // An "@da"-tagged variant of the name exists.
    bool hasDaVariant = false;
    // This record holds one use of `texture`.
    bool retained = false;
    // Looked up by name; emptyTexture for an empty name.
    TextureData* texture = nullptr;
};

class KeldModelMaterialMap {
public:
    // Normal-map method of a map that has none.
    static constexpr uint8_t kNoMethod = 0xff;

    KeldModelMaterialMap(KeldModelCollection* collection, bool resident);
    // Releases every retained texture once.
    virtual ~KeldModelMaterialMap();
    KeldModelMaterialMap(const KeldModelMaterialMap&) = delete;
    KeldModelMaterialMap& operator=(const KeldModelMaterialMap&) = delete;

    // The process-wide map of every material entry that has no map: not
    // used, not resident, all textures emptyTexture. Never deleted.
    static KeldModelMaterialMap* sharedEmpty();

    void setChannel(uint32_t value) { channel = value; }
    // Replace the main texture / the mix mask by the texture of `name`.
    void setTexture(std::string_view name);
    void setMixMask(std::string_view name);
    // Append an alternative of the main texture / mix mask for the next
    // texture set (1, 2, ...).
    void addTextureSet(std::string_view name);
    void addMixMaskSet(std::string_view name);
    // Mix 0 is the main texture; mix k >= 1 is entry k - 1 of `mixes`. The
    // tiling goes to entry mixIndex of `mixTilings`.
    void addMix(int32_t mixIndex, std::string_view name, float tileX, float tileY);
    // Appends the next texture-set alternative of entry mixIndex of `mixes`.
    void addMixSet(int32_t mixIndex, std::string_view name);

    // Retains (on) or releases (off) every texture of the map.
    void setResident(bool on);
    // Retains exactly the textures that a material state for texture set
    // `set` takes; for maps whose textures wait until they are drawn.
    void retainTextureSet(int32_t set);

    // The records a material state takes for texture set `set`; `mix`
    // counts the entries of `mixes` from 0 (an empty record past them).
    const MaterialMapTexture& textureForSet(int32_t set) const;
    const MaterialMapTexture& mixMaskForSet(int32_t set) const;
    const MaterialMapTexture& mixForSet(size_t mix, int32_t set) const;

    uint32_t channel = 0;
    bool resident = false;
    // False only for the shared empty map.
    bool used = true;
    uint8_t method = kNoMethod;
    // Some mix tiling differs from 1.
    bool hasTiling = false;
    // Assigning a texture does not retain it; retainTextureSet does.
    bool retainLater = false;
    KeldModelCollection* collection = nullptr;
    uint32_t mixMaskChannel = 0;
    MaterialMapTexture mixMask;
    std::vector<MaterialMapTexture> mixMaskSets;
    std::vector<MaterialMapTexture> mixes;
    std::vector<std::vector<MaterialMapTexture>> mixSets;
    // Tiling (x, y) of mix 0, 1, 2, ...
    std::vector<std::array<float, 2>> mixTilings;
    MaterialMapTexture texture;
    std::vector<MaterialMapTexture> textureSets;

private:
    struct SharedTag {};
    explicit KeldModelMaterialMap(SharedTag);

    void assign(MaterialMapTexture& record, std::string_view name);
    void replace(MaterialMapTexture& record, std::string_view name);
    void retainRecord(MaterialMapTexture& record);
    void releaseRecord(MaterialMapTexture& record);
    template <typename Fn>
    void forEachRecord(Fn&& fn);
};

class KeldModelMaterial : public EventDispatcher {
public:
    enum MapIndex : int32_t {
        kDiffuseMap = 0,
        kBumpMap = 1,
        kNormalMap = 2,
        kSpecularMap = 3,
        kReflectionMap = 4,
        kGlossinessMap = 5,
    };
    static constexpr int32_t kMapCount = 6;

    KeldModelMaterial(KeldModelCollection* collection, int32_t index);
    // Deletes the material's own maps; the shared empty map stays.
    ~KeldModelMaterial() override;

    // Whether texture set `set` draws with alpha.
    virtual bool hasAlpha(int32_t set) const = 0;

    // A new map in entry `mapIndex` when that entry holds the shared empty
    // map; null (nothing changes) when it holds a map already or the index
    // is out of range.
    KeldModelMaterialMap* createMap(int32_t mapIndex, bool resident);
    // The map index of a side-file map name ("Diffuse Color", "Bump",
    // "Normal", "Specular Level" or "Specular Color", "Reflection",
    // "Glossiness"); -1 for any other name.
    static int32_t mapIndexOfName(std::string_view name);

    std::string name;
    std::string shader;
    std::array<float, 3> ambient = {0, 0, 0};
    std::array<float, 3> diffuse = {0, 0, 0};
    std::array<float, 3> specular = {0, 0, 0};
    float glossiness = 0;
    float specularIntensity = 1.0f;
    // Lighting is off for the material at 1 or more.
    float emission = 0;
    bool forceUnboundVertexLighting = false;
    int32_t index = 0;
    KeldModelCollection* collection = nullptr;
    // Diffuse, bump, normal, specular, reflection, glossiness.
    std::array<KeldModelMaterialMap*, kMapCount> maps{};
};

}  // namespace keld
