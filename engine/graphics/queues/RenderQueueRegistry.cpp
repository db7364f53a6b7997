#include "engine/graphics/queues/RenderQueueRegistry.h"

#include <algorithm>

#include "engine/graphics/material/MaterialFlags.h"
#include "engine/graphics/queues/RenderQueue.h"

namespace keld {

RenderQueueList* renderQueueRegistry() {
    static auto* lists = new RenderQueueList[kRenderQueueSlots];
    return lists;
}

bool registerRenderQueue(int slot, RenderQueue* queue) {
    if (slot < 0 || slot >= kRenderQueueSlots || !queue) return false;
    renderQueueRegistry()[slot].push_back(queue);
    return true;
}

RenderQueue* findRenderQueue(uint32_t queueWord) {
    const uint32_t slot = (queueWord & kQueueSlotMask) >> kQueueSlotShift;
    if (slot == 0) return nullptr;
    const RenderQueueList& list = renderQueueRegistry()[slot];
    if (list.empty()) return nullptr;
    const uint32_t rest = queueWord & ~kQueueSlotMask;
    if (rest == 0) return list.front();
    for (size_t i = 1; i < list.size(); ++i) {
        const RenderQueue* queue = list[i];
        if ((queue->requiredMask & ~rest) == 0) return list[i];
        if (queue->alternateMask != 0 && (queue->alternateMask & ~rest) == 0) return list[i];
    }
    return list.back();
}

void clearRenderQueueSlot(int slot) {
    if (slot < 0 || slot >= kRenderQueueSlots) return;
    renderQueueRegistry()[slot].clear();
}

void clearAllRenderQueues() {
    RenderQueueList* lists = renderQueueRegistry();
    for (int slot = 0; slot < kRenderQueueSlots; ++slot) {
        for (RenderQueue* queue : lists[slot]) queue->clear();
    }
}

void forgetRenderQueue(RenderQueue* queue) {
    RenderQueueList* lists = renderQueueRegistry();
    for (int slot = 0; slot < kRenderQueueSlots; ++slot) {
        RenderQueueList& list = lists[slot];
        list.erase(std::remove(list.begin(), list.end(), queue), list.end());
    }
}

}  // namespace keld
