// Parses arbitrary text as a JSON model and reads and finishes it on the
// recording back end. Every object ends with faces inside its vertices (or
// none), and every attribute holds what its vertex count needs.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/app/Device.h"
#include "engine/data/Data2.h"
#include "engine/files/BundleIndex.h"
#include "engine/graphics/geometry/VertexAttributeArray.h"
#include "engine/graphics/material/DrawRange.h"
#include "engine/graphics/objects/KdIndexBuffer.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/graphics/recording/RecordingLog.h"
#include "engine/resources/model/Rkm2Collection.h"
#include "engine/resources/model/Rkm2Model.h"

namespace {

void check(const keld::Rkm2Collection& c) {
    for (keld::KeldModel* mesh : c.meshes) {
        const uint32_t indexCount = mesh->drawRange->count;
        const auto* indices = static_cast<const uint16_t*>(mesh->indexBuffer->data());
        if (indexCount > 0 && (!indices || mesh->indexBuffer->dataLength() < indexCount * 2)) std::abort();
        for (uint32_t i = 0; i < indexCount; ++i) {
            if (indices[i] >= mesh->vertexCount) std::abort();
        }
        for (const keld::VertexAttributeArray& a : mesh->attributes) {
            if (a.data && a.count != mesh->vertexCount) std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = [] {
        keld::resetDeviceValues();
        // Map textures are looked up (and loaded) in the test bundle.
        keld::File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        keld::startRecordingGraphics(keld::RecordingProfile::MesaEs3, 64, 64);
        return true;
    }();
    (void)started;
    keld::Data2 document;
    document.parse(std::string_view(reinterpret_cast<const char*>(data), size));
    {
        keld::Rkm2Collection c;
        c.name = "fuzz.rkm2json";
        c.loadJson(document);
        c.finishLoad();
        check(c);
        float hit[3];
        for (keld::KeldModel* mesh : c.meshes) {
            const float start[3] = {0.5f, 0.5f, 10.0f};
            const float down[3] = {0.0f, 0.0f, -1.0f};
            mesh->raycast(start, down, 0.0f, hit);
            mesh->buildPickingCache();
            mesh->raycast(start, down, 0.0f, hit);
        }
    }
    keld::recordingLog().clear();
    return 0;
}
