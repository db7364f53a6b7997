#pragma once
// Named worker threads kept in a process-wide registry, and sleeps.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace keld {

// 0 is never a valid handle.
using ThreadHandle = uint64_t;

// Starts a thread that runs function(argument), names it (the system keeps the
// first 15 bytes of the name) and registers it. Returns 0 when no thread could
// be started.
ThreadHandle startThread(std::function<void(void*)> function, void* argument, std::string_view name);

// Waits for the thread to finish, joins it and removes it from the registry.
// A negative bound waits as long as it takes; otherwise the wait gives up after
// that many seconds of the process clock, returns false and leaves the thread
// registered so that it can be joined later. False as well for a handle that is
// not registered, one another caller is joining, or the calling thread itself.
bool joinThread(ThreadHandle handle, double timeoutSeconds = -1.0);

// The registered name of a thread; empty when the handle is not registered.
std::string threadName(ThreadHandle handle);

// Sleep the calling thread on the process clock; nothing for 0 or less.
// sleepMicroseconds rounds up to whole microseconds.
void sleepSeconds(float seconds);
void sleepMicroseconds(float microseconds);

}  // namespace keld
