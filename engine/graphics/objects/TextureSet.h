#pragma once
// A plain record of the textures of slots 0-15 by texture id, numbered by a
// registry of its own. Two sets are the same set when their ids are equal.
// Made by the graphics factory (all zero, registered) and freed through the
// renderer's deferred release.

#include <cstdint>

#include "engine/graphics/objects/ObjectRegistry.h"

namespace keld {

class KdTexture;

class TextureSet {
public:
    static constexpr int kSlots = 16;

    TextureSet();
    ~TextureSet();
    TextureSet(const TextureSet&) = delete;
    TextureSet& operator=(const TextureSet&) = delete;

    // The texture of a slot: the registry entry of its id; null for a slot
    // outside 0-15 or a free id.
    KdTexture* texture(int slot) const;

    static ObjectRegistry<TextureSet>& registry();
    static TextureSet* find(uint32_t id) { return registry().find(id); }

    uint16_t textureIds[kSlots] = {};
    const uint16_t registryId;
    uint8_t isDefault = 0;
};

}  // namespace keld
