#pragma once
// The render queues by layer slot: one list per slot byte of a queue word
// (bits 16-23). Layers append the queues they make to their own slot's list
// in creation order and clear the list when they die; findRenderQueue picks
// a drawable's queue from its queue word. Used on the game-and-render thread.

#include <cstdint>
#include <vector>

namespace keld {

class RenderQueue;

inline constexpr int kRenderQueueSlots = 256;
using RenderQueueList = std::vector<RenderQueue*>;

// The 256 lists, indexed by layer slot.
RenderQueueList* renderQueueRegistry();
// Appends a queue to a slot's list; a slot outside 0-255 is refused (false).
bool registerRenderQueue(int slot, RenderQueue* queue);
// Slot 0 or an empty list: none. A word with nothing but the slot: the
// slot's first queue. Otherwise the first queue from the second on whose
// required mask (or non-zero alternate mask) has no bit outside the word;
// the list's last queue when none matches.
RenderQueue* findRenderQueue(uint32_t queueWord);
// Empties a slot's list, keeping its storage.
void clearRenderQueueSlot(int slot);
// RenderQueue::clear on every queue of every list, slot 0 first, each list
// front to back: the frame's end of draw.
void clearAllRenderQueues();
// Takes a dying queue out of every list.
void forgetRenderQueue(RenderQueue* queue);

}  // namespace keld
