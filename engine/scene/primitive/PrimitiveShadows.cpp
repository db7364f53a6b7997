// A primitive's part in the two shadow techniques: the receiving state and
// shadow textures of its primary record, the volumetric caster record, the
// extra record that shares the primary record's geometry, and the shadow
// cascade its bounding sphere falls into.

#include "engine/display/Layer.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/geometry/GeometryBufferRing.h"
#include "engine/graphics/material/DrawRange.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/queues/RenderQueueUnorderedBatch.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/graphics/renderer/ShadowCasterRecord.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Light.h"
#include "engine/scene/primitive/Primitive.h"

namespace keld {

namespace {

// Built-in shader (and shader type) of the extra records.
constexpr int kShadowRecordShader = 0;
constexpr int kVolumetricMode = 1;
constexpr int kShadowMapMode = 2;
// A first material flag byte bit: the record is drawn on its own, never
// written into the shared batch buffers.
constexpr uint8_t kDrawAlone = 0x4;

}  // namespace

int32_t Primitive::shadowRecordCount() const {
    int32_t n = 0;
    while (n < kShadowRecords && shadowRecords[n]) ++n;
    return n;
}

void Primitive::resizeShadowRecords(int32_t wanted) {
    for (int32_t i = 0; i < kShadowRecords; ++i) {
        RenderRecord*& record = shadowRecords[i];
        if (i >= wanted) {
            delete record;
            record = nullptr;
            continue;
        }
        if (record || !primaryRecord) continue;
        if (!shadowBindings) shadowBindings = std::make_unique<GeometryBufferRing>(1);
        record = new RenderRecord();
        record->setGeometry(1, primaryRecord->geometry.get(), primaryRecord->drawRange.get(), shadowBindings.get(),
                            false, 0);
        record->owner = this;
        record->material.setManualShaderById(kShadowRecordShader, 0);
        record->material.setLayerSlot(layer ? uint32_t(layer->layerIndex()) : 0u);
        // A volumetric receiver lays down the depth the volumes are tested
        // against, whatever its queue's template says.
        record->material.setDepthEnabled(true);
    }
}

void Primitive::updateShadowSettings() {
    IGraphics* graphics = graphicsInstance();
    const int mode = graphics ? graphics->shadowsMode : 0;
    const bool in3D = (flags & kFlagIn3DLayer) != 0;
    int32_t wanted = 0;
    if (primaryRecord) {
        MaterialState& m = primaryRecord->material;
        if (in3D && receivesShadows && mode != 0) {
            m.setReceivesShadows(true);
            if (mode == kVolumetricMode) {
                m.setTexture(MaterialState::kSlotFourth, nullptr);
                m.setTexture(MaterialState::kSlotRenderer, graphics->volumetricShadowTexture());
                wanted = 1;
            } else if (mode == kShadowMapMode) {
                m.setTexture(MaterialState::kSlotFourth, graphics->shadowMapTexture());
                m.setTexture(MaterialState::kSlotRenderer, nullptr);
            }
        } else {
            m.setReceivesShadows(false);
            m.setTexture(MaterialState::kSlotFourth, nullptr);
            m.setTexture(MaterialState::kSlotRenderer, nullptr);
        }
    }
    const bool casting = in3D && castsShadows;
    if (casting && mode == kVolumetricMode) {
        if (!shadowVolumeCaster) shadowVolumeCaster = std::make_unique<ShadowCasterRecord>();
        shadowVolumeCaster->vertexData = &positions;
        shadowVolumeCaster->owner = this;
    } else if (shadowVolumeCaster) {
        // A listed record leaves the renderer's list before it goes.
        shadowVolumeCaster->unlink();
        shadowVolumeCaster.reset();
    }
    if (casting && mode == kShadowMapMode) wanted = 1;
    resizeShadowRecords(wanted);
}

void Primitive::submitShadowMapCaster() {
    IGraphics* graphics = graphicsInstance();
    RenderRecord* caster = shadowRecords[0];
    if (!graphics || graphics->shadowsMode != kShadowMapMode || !castsShadows || !caster || !primaryRecord) return;
    if (!(flags & kFlagIn3DLayer) || !(flags & kFlagDrawable) || !Light::findMainLight()) return;
    if (!primaryRecord->drawRange || primaryRecord->drawRange->count == 0) return;
    caster->material.setRenderingToCascadedShadowMap(true);
    caster->material.drawableFlags = uint8_t(caster->material.drawableFlags & ~kDrawAlone);
    if (RenderQueueUnorderedBatch* queue = IGraphics::shadowCasterQueue(0)) queue->add(*caster);
}

void Primitive::submitShadowVolumeRecords() {
    IGraphics* graphics = graphicsInstance();
    if (!graphics || graphics->shadowsMode != kVolumetricMode || !primaryRecord) return;
    if (!(flags & kFlagIn3DLayer) || !(flags & kFlagDrawable) || !Light::findMainLight()) return;
    if (!primaryRecord->drawRange || primaryRecord->drawRange->count == 0) return;
    // Built every frame: nothing tells a primitive that stays put from one
    // that moves.
    if (castsShadows && shadowVolumeCaster && triangleCount > 0) {
        updateAdjacency();
        graphics->frameCasters.push(shadowVolumeCaster.get());
    }
    RenderRecord* receiver = shadowRecords[0];
    RenderQueueUnorderedBatch* queue = graphics->receiverQueue();
    if (receivesShadows && receiver && queue) {
        receiver->material.setRenderingToCascadedShadowMap(false);
        // Drawn on its own from the primary record's buffers: through the
        // shared batch buffers it laid down no depth.
        receiver->material.drawableFlags |= kDrawAlone;
        // It draws into the shadow mask, never into a G-buffer: the key is
        // the receiver queue's, not its layer queue's.
        receiver->material.setQueueKey(queue->key());
        queue->add(*receiver);
    }
}

int Primitive::getLightingBounds() {
    refreshBounds();
    const float* m = worldMatrix();
    float p[3];
    for (int row = 0; row < 3; ++row) {
        p[row] = m[row] * boundingCenter[0] + m[4 + row] * boundingCenter[1] + m[8 + row] * boundingCenter[2] +
                 m[12 + row];
    }
    return Light::lightingCascadeOf(layer ? layer->camera : nullptr, p, boundingRadius);
}

void Primitive::onLayerChanged() {
    DisplayObject::onLayerChanged();
    const uint32_t slot = layer ? uint32_t(layer->layerIndex()) : 0u;
    for (RenderRecord* record : shadowRecords) {
        if (record) record->material.setLayerSlot(slot);
    }
}

}  // namespace keld
