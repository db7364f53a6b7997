// Reads arbitrary bytes as a model file (chunked or older) on the recording
// back end, with a material whose diffuse map takes texture channel 0. A
// read model keeps its indices inside its vertices and its arrays at its
// vertex count; it writes out again, and that file reads back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/app/Device.h"
#include "engine/files/BundleIndex.h"
#include "engine/graphics/geometry/VertexAttributeArray.h"
#include "engine/graphics/material/DrawRange.h"
#include "engine/graphics/objects/KdIndexBuffer.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/graphics/recording/RecordingLog.h"
#include "engine/resources/model/Rkm2Collection.h"
#include "engine/resources/model/Rkm2Material.h"
#include "engine/resources/model/Rkm2Model.h"

namespace {

void addMaterial(keld::Rkm2Collection& c) {
    auto* material = new keld::Rkm2Material(&c, 0);
    c.materials.push_back(material);
    if (keld::KeldModelMaterialMap* map = material->createMap(keld::KeldModelMaterial::kDiffuseMap, true)) {
        map->channel = 0;
    }
}

void check(const keld::Rkm2Collection& c) {
    for (keld::KeldModel* mesh : c.meshes) {
        const uint32_t indexCount = mesh->drawRange->count;
        const auto* bytes = static_cast<const uint8_t*>(mesh->indexBuffer->data());
        const uint32_t width = mesh->drawRange->indexFormat == 3 ? 2 : 1;
        if (bytes && mesh->indexBuffer->dataLength() < indexCount * width) std::abort();
        for (uint32_t i = 0; bytes && i < indexCount; ++i) {
            const uint32_t index = width == 2 ? uint32_t(bytes[i * 2] | (bytes[i * 2 + 1] << 8)) : bytes[i];
            if (index >= uint32_t(mesh->vertexCount)) std::abort();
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
        keld::File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        keld::startRecordingGraphics(keld::RecordingProfile::MesaEs3, 64, 64);
        return true;
    }();
    (void)started;
    {
        keld::Rkm2Collection c;
        c.name = "fuzz.rkm2";
        addMaterial(c);
        if (c.loadFromBytes(data, size)) {
            check(c);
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
    keld::recordingLog().clear();
    return 0;
}
