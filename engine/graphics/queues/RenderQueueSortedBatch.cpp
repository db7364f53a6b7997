#include "engine/graphics/queues/RenderQueueSortedBatch.h"

#include "engine/graphics/material/RenderRecord.h"

namespace keld {

namespace {

// Merges two sorted lists, larger key first; on equal keys the drawable of
// the second list goes first.
RenderRecord* merge(RenderRecord* first, RenderRecord* second) {
    RenderRecord* result = nullptr;
    RenderRecord** tail = &result;
    while (first && second) {
        RenderRecord*& taken = second->sortDepth >= first->sortDepth ? second : first;
        *tail = taken;
        tail = &taken->queueLink;
        taken = taken->queueLink;
    }
    *tail = first ? first : second;
    return result;
}

// Splits at the middle (slow and fast pointer) and merges the sorted halves.
RenderRecord* mergeSort(RenderRecord* list) {
    if (!list || !list->queueLink) return list;
    RenderRecord* slow = list;
    RenderRecord* fast = list->queueLink;
    while (fast && fast->queueLink) {
        slow = slow->queueLink;
        fast = fast->queueLink->queueLink;
    }
    RenderRecord* second = slow->queueLink;
    slow->queueLink = nullptr;
    return merge(mergeSort(list), mergeSort(second));
}

}  // namespace

RenderQueueSortedBatch::RenderQueueSortedBatch(const char* name, uint32_t required) : RenderQueue(name, required) {}

void RenderQueueSortedBatch::add(RenderRecord& record) {
    if (!admit(record)) return;
    record.material.prepareProgram();
    if (count_ >= kMaxDrawables) {
        countDrop("the limit of 1024 drawables");
        return;
    }
    record.queueLink = list_;
    list_ = &record;
    ++count_;
    sorted_ = false;
    empty = 0;
}

void RenderQueueSortedBatch::clear() {
    list_ = nullptr;
    count_ = 0;
    sorted_ = true;
    resetFrame();
}

void RenderQueueSortedBatch::resetIterator(RenderQueueIterator& it) {
    if (!sorted_) {
        list_ = mergeSort(list_);
        sorted_ = true;
    }
    it = RenderQueueIterator();
    it.next = list_;
}

bool RenderQueueSortedBatch::advanceIterator(RenderQueueIterator& it) {
    if (!it.next) return false;
    it.current = it.next;
    it.next = it.current->queueLink;
    return true;
}

}  // namespace keld
