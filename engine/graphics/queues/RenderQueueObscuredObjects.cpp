#include "engine/graphics/queues/RenderQueueObscuredObjects.h"

#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/material/RenderRecordOwner.h"
#include "engine/graphics/objects/RenderStateRecord.h"
#include "engine/graphics/frame/FrameState.h"
#include "engine/graphics/objects/ShaderKeyBits.h"

namespace keld {

RenderQueueObscuredObjects::RenderQueueObscuredObjects(const char* name, uint32_t required)
    : RenderQueue(name, required) {}

int RenderQueueObscuredObjects::groupOf(const RenderRecord& record) const {
    const void* object = record.owner ? record.owner->obscuredGroup() : nullptr;
    for (size_t i = 0; i < groups_.size(); ++i) {
        if (groups_[i].object == object) return int(i);
    }
    return -1;
}

void RenderQueueObscuredObjects::add(RenderRecord& record) {
    if (!admit(record)) return;
    record.material.prepareProgram();
    int group = groupOf(record);
    if (group < 0) {
        groups_.push_back({record.owner ? record.owner->obscuredGroup() : nullptr, nullptr,
                           record.owner ? record.owner->obscuredColor() : -1});
        group = int(groups_.size()) - 1;
    }
    record.queueLink = groups_[size_t(group)].records;
    groups_[size_t(group)].records = &record;
    empty = 0;
}

void RenderQueueObscuredObjects::clear() {
    groups_.clear();
    resetFrame();
}

void RenderQueueObscuredObjects::resetIterator(RenderQueueIterator& it) { it = RenderQueueIterator(); }

bool RenderQueueObscuredObjects::advanceIterator(RenderQueueIterator& it) {
    if (it.next) {
        it.current = it.next;
        it.next = it.current->queueLink;
        return true;
    }
    // Each group starts its own sub-batches: it has a stencil bit of its own.
    while (it.index + 1 < int(groups_.size())) {
        RenderRecord* first = groups_[size_t(++it.index)].records;
        if (!first) continue;
        it.current = first;
        it.next = first->queueLink;
        it.startsBatch = true;
        return true;
    }
    return false;
}

void RenderQueueObscuredObjects::render(bool release, bool clearDepthFirst) {
    if (empty) return;
    KdFramebuffer* framebuffer = KdFramebuffer::current();
    if (!framebuffer) {
        RenderQueue::render(release, clearDepthFirst);
        return;
    }
    FrameState* g = frameState();
    if (g) g->beginQueue(this, camera);
    MemoryPool& pool = renderQueueSubBatchPool();
    // A group takes a bit only while one is left: when none is, the groups
    // drawn so far are coloured and the stencil cleared, rather than let the
    // framebuffer wipe their bits first.
    auto openGroupMask = [&] {
        if (framebuffer->getIndex() + framebuffer->openMasks + 1 >= KdFramebuffer::kMaskBits) {
            finish();
            framebuffer->clearStencilMasks();
        }
        if (firstBit_ < 0) firstBit_ = framebuffer->getIndex();
        framebuffer->beginMask(this, false);
    };
    firstBit_ = -1;
    openGroupMask();
    bool clearPending = clearDepthFirst;
    for (SubBatch* subBatch = subBatches_; subBatch;) {
        SubBatch* next = subBatch->next;
        const int group = groupOf(*subBatch->first);
        const int32_t color = group >= 0 ? groups_[size_t(group)].color : -1;
        bitColors_[framebuffer->getIndex()] = color;
        renderSubBatch(*subBatch, clearPending);
        clearPending = false;
        if (!next || groupOf(*next->first) != group) {
            framebuffer->endMask();
            if (next) openGroupMask();
        }
        if (release) pool.release(subBatch);
        subBatch = next;
    }
    if (release) subBatches_ = nullptr;
    if (g) {
        g->endQueue();
        g->currentCamera = nullptr;
    }
    finish();
}

void RenderQueueObscuredObjects::finish() {
    KdFramebuffer* framebuffer = KdFramebuffer::current();
    FrameState* g = frameState();
    if (!framebuffer || !g || firstBit_ < 0) return;
    const int end = framebuffer->getIndex();
    for (int bit = firstBit_; bit < end; ++bit) {
        const int32_t color = bitColors_[bit];
        ShaderStateKey key;
        key.word0 = kKeySkipTransform | (color != -1 ? kKeyGlobalColor : 0);
        if (color != -1) {
            const uint32_t c = uint32_t(color);
            g->globalColor[0] = float(c >> 24) / 255.0f;
            g->globalColor[1] = float((c >> 16) & 0xFF) / 255.0f;
            g->globalColor[2] = float((c >> 8) & 0xFF) / 255.0f;
            g->globalColor[3] = float(c & 0xFF) / 255.0f;
        }
        const uint32_t variant =
            kVariantFloatPositions | uint32_t(framebuffer->formatClass()) << kVariantFormatClassShift;
        RenderStateRecord state(kSilhouetteState | uint64_t(1u << bit) << kStateStencilCompareMaskShift);
        g->drawQuad(getBuiltinShaderPipeline(0, key, variant), state);
    }
    framebuffer->resetMasks();
    firstBit_ = -1;
}

}  // namespace keld
