#include "engine/graphics/renderer/UniformBufferPool.h"

#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/KdUniformBuffer.h"
#include "engine/graphics/renderer/IGraphics.h"

namespace keld {

namespace {

void releaseBuffer(KdUniformBuffer* buffer) {
    if (!buffer) return;
    if (IGraphics* g = graphicsInstance()) g->releaseUniformBuffer(buffer);
    else delete buffer;
}

}  // namespace

KdUniformBuffer* UniformBufferPool::acquire() {
    std::vector<KdUniformBuffer*>& list = lists_[current_];
    if (used_ >= list.size()) list.resize(used_ + kGrowStep, nullptr);
    KdUniformBuffer*& entry = list[used_];
    if (!entry) {
        GraphicsFactory* factory = graphicsFactory();
        if (!factory) return nullptr;
        entry = factory->createUniformBuffer(0);
        if (!entry) return nullptr;
        entry->allocateOwnedData(kBlockBytes);
    }
    ++used_;
    return entry;
}

void UniformBufferPool::advance() {
    const size_t n = lists_[current_].size();
    current_ = (current_ + 1) % 3;
    std::vector<KdUniformBuffer*>& list = lists_[current_];
    if (list.size() > kTrimAbove && list.size() > n + kGrowStep) {
        for (size_t i = n + kGrowStep; i < list.size(); ++i) releaseBuffer(list[i]);
        list.resize(n + kGrowStep);
    }
    used_ = 0;
}

void UniformBufferPool::releaseAll() {
    for (std::vector<KdUniformBuffer*>& list : lists_) {
        for (KdUniformBuffer* buffer : list) releaseBuffer(buffer);
        list.clear();
    }
    used_ = 0;
}

}  // namespace keld
