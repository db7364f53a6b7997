// Reads arbitrary text as a model's side file onto three empty meshes on the
// recording back end, maps every descriptor kind through the materials and
// light maps it gave, and finishes the model (material states for every
// texture set). No map may hold alternatives for mix layers it lacks, and
// every texture set's records are the map's own.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/object/GlobalEvents.h"
#include "engine/resources/model/KeldModelMaterial.h"
#include "fuzz/ModelChecks.h"
#include "fuzz/FuzzTarget.h"

namespace {

void checkMap(const keld::KeldModelMaterialMap& map, int32_t sets) {
    if (map.mixSets.size() > map.mixes.size()) std::abort();
    for (int32_t s = 0; s <= sets; ++s) {
        size_t bytes = map.textureForSet(s).name.size() + map.mixMaskForSet(s).name.size();
        for (size_t j = 0; j < map.mixes.size(); ++j) bytes += map.mixForSet(j, s).name.size();
        if (bytes > (size_t(1) << 30)) std::abort();
    }
}

}  // namespace

KELD_FUZZ_TARGET(model_side_file)(const uint8_t* data, size_t size) {
    keld::fuzz::startModelFuzzing();
    {
        keld::Rkm2Collection c;
        c.name = "fuzz.rkm2";
        c.sideData.parseMarkup(std::string_view(reinterpret_cast<const char*>(data), size));
        for (int32_t i = 0; i < 3; ++i) c.meshes.push_back(new keld::Rkm2Model(&c, i));
        c.readRenderObjects();
        c.readMaterialSets();
        if (c.textureSetCount() < 1) std::abort();
        for (keld::KeldModelMaterial* material : c.materials) {
            if (!material) std::abort();
            for (const keld::KeldModelMaterialMap* map : material->maps) checkMap(*map, c.textureSetCount());
        }
        for (size_t i = 0; i < c.meshes.size(); ++i) {
            keld::KeldModel& mesh = *c.meshes[i];
            if (!c.materials.empty()) mesh.material = c.materials[i % c.materials.size()];
            for (int32_t kind = -1; kind <= 9; ++kind) {
                const int slot = keld::Rkm2Collection::slotOfKind(kind, mesh);
                if (slot < -1 || slot >= keld::KeldModel::kAttributeSlots) std::abort();
            }
        }
        c.finishLoad();
        keld::fuzz::checkModelCollection(c, false);
    }
    // Every texture the text named goes again, so the registry stays small.
    keld::GlobalEvents::dispatchEvent(keld::GlobalEvents::UNLOAD_TEXTURES);
    keld::fuzz::endModelInput();
    return 0;
}
