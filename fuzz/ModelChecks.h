#pragma once
// What every model a fuzz target reads must hold: indices inside the vertices
// (8- or 16-bit), index data long enough for the draw range, and attribute
// arrays at the vertex count. Aborts otherwise.
#include <cstdint>
#include <cstdlib>

#include "engine/app/Device.h"
#include "engine/files/BundleIndex.h"
#include "engine/graphics/geometry/VertexAttributeArray.h"
#include "engine/graphics/material/DrawRange.h"
#include "engine/graphics/objects/KdIndexBuffer.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/graphics/recording/RecordingLog.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/resources/model/Rkm2Collection.h"
#include "engine/resources/model/Rkm2Model.h"

namespace keld::fuzz {

// With requireIndices, a mesh that draws indices must have their data.
inline void checkModelCollection(const keld::Rkm2Collection& c, bool requireIndices) {
    for (keld::KeldModel* mesh : c.meshes) {
        const uint32_t indexCount = mesh->drawRange->count;
        const auto* bytes = static_cast<const uint8_t*>(mesh->indexBuffer->data());
        const uint32_t width = mesh->drawRange->indexFormat == 3 ? 2 : 1;
        if (requireIndices && indexCount > 0 && !bytes) std::abort();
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

// Once per process: device values, the test bundle (map textures are looked
// up and loaded there) and the recording back end.
inline void startModelFuzzing() {
    static const bool started = [] {
        keld::resetDeviceValues();
        keld::File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        keld::startRecordingGraphics(keld::RecordingProfile::MesaEs3, 64, 64);
        return true;
    }();
    (void)started;
}

// After each input: released GPU objects wait three frames (without frames
// their ids would run out on long runs), and the call log is emptied.
inline void endModelInput() {
    if (keld::IGraphics* graphics = keld::graphicsInstance()) {
        for (int frame = 0; frame < 3; ++frame) graphics->endFrame();
    }
    keld::recordingLog().clear();
}

}  // namespace keld::fuzz
