#pragma once
// Per-model options that the loaders and meshes consult, one entry per model
// name in a process-wide table. Game-and-render thread only.

#include <string>
#include <string_view>

namespace keld {

struct ModelSettings {
    std::string name;
    // After loading, the collection builds its meshes' picking caches.
    bool buildPickingCache = false;
    // Normals, tangent frames and normal maps are not loaded.
    bool noNormalMap = false;
    // Meshes keep their CPU copies after upload.
    bool keepCpuCopy = false;
    // Material textures are retained per texture set when a material state
    // is built, not when assigned.
    bool deferTextures = false;
    // Meshes build vertex animation textures when uploaded.
    bool buildAnimationTexture = false;

    void enablePickingCache() { buildPickingCache = true; }
};

// The entry of `name`, made with every option off when missing. The entry
// stays at the same address for the rest of the process.
ModelSettings& getModelSettings(std::string_view name);

}  // namespace keld
