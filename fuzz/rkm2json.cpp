// Parses arbitrary text as a JSON model and reads and finishes it on the
// recording back end. Every object ends with faces inside its vertices (or
// none), and every attribute holds what its vertex count needs.
#include <cstdint>
#include <string_view>

#include "engine/data/Data2.h"
#include "fuzz/ModelChecks.h"
#include "fuzz/FuzzTarget.h"

KELD_FUZZ_TARGET(rkm2json)(const uint8_t* data, size_t size) {
    keld::fuzz::startModelFuzzing();
    keld::Data2 document;
    document.parse(std::string_view(reinterpret_cast<const char*>(data), size));
    {
        keld::Rkm2Collection c;
        c.name = "fuzz.rkm2json";
        c.loadJson(document);
        c.finishLoad();
        keld::fuzz::checkModelCollection(c, true);
        float hit[3];
        for (keld::KeldModel* mesh : c.meshes) {
            const float start[3] = {0.5f, 0.5f, 10.0f};
            const float down[3] = {0.0f, 0.0f, -1.0f};
            mesh->raycast(start, down, 0.0f, hit);
            mesh->buildPickingCache();
            mesh->raycast(start, down, 0.0f, hit);
        }
    }
    keld::fuzz::endModelInput();
    return 0;
}
