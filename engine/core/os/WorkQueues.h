#pragma once
// Work handed between threads. Each thread kind has a queue guarded by a
// Mutex; the thread of that kind drains it once per tick or frame.
//
// Kinds: 1 the main (platform) thread, 2 the game-and-render thread; work for
// kind 1 or 2 runs at once when the caller already is that thread, else it is
// queued. Every other kind (0 included) always queues; the main thread drains
// kind 1 and then kind 0 on its tick. Until a thread has been recorded, work
// for its kind queues.

#include <functional>

namespace keld {

inline constexpr int kWorkMainThread = 1;
inline constexpr int kWorkGameThread = 2;
// Kinds 0 .. kWorkQueueCount - 1 exist.
inline constexpr int kWorkQueueCount = 8;

// Runs `work` at once or queues it as described above. Returns true when it
// ran at once. An unknown kind or empty work is logged and dropped.
bool runOnThread(int kind, std::function<void()> work);

// Runs every piece of work queued for the kind, oldest first. The queue is
// taken out under its lock before the first runs, so work queued meanwhile
// waits for the next drain. Returns how many ran.
int drainThreadQueue(int kind);

// Pieces of work waiting in the kind's queue.
int queuedWorkCount(int kind);

// Records the calling thread as the main thread.
void recordMainThread();
// Marks the calling thread as the game thread while it runs its loop; clear
// it when the loop ends.
void recordGameThread();
void clearGameThread();
bool isMainThread();
bool isGameThread();

// Forgets the recorded threads and drops every queued piece of work without
// running it. For a new application run and for tests.
void resetWorkQueues();

}  // namespace keld
