// Reads arbitrary bytes as a model file (chunked or older) on the recording
// back end, with a material whose diffuse map takes texture channel 0. A
// read model keeps its indices inside its vertices and its arrays at its
// vertex count; it writes out again, and that file reads back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/resources/model/Rkm2Material.h"
#include "fuzz/ModelChecks.h"
#include "fuzz/FuzzTarget.h"

namespace {

void addMaterial(keld::Rkm2Collection& c) {
    auto* material = new keld::Rkm2Material(&c, 0);
    c.materials.push_back(material);
    if (keld::KeldModelMaterialMap* map = material->createMap(keld::KeldModelMaterial::kDiffuseMap, true)) {
        map->channel = 0;
    }
}

}  // namespace

KELD_FUZZ_TARGET(rkm2_reader)(const uint8_t* data, size_t size) {
    keld::fuzz::startModelFuzzing();
    {
        keld::Rkm2Collection c;
        c.name = "fuzz.rkm2";
        addMaterial(c);
        if (c.loadFromBytes(data, size)) {
            keld::fuzz::checkModelCollection(c, false);
            const std::string written = c.writeToBytes();
            keld::Rkm2Collection again;
            again.name = "again.rkm2";
            addMaterial(again);
            if (!written.empty() &&
                !again.loadFromBytes(reinterpret_cast<const uint8_t*>(written.data()), written.size())) {
                std::abort();
            }
        }
    }
    keld::fuzz::endModelInput();
    return 0;
}
