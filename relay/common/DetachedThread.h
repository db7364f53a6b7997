#pragma once
// Starts a thread nobody joins: the transport resolves names on them.

namespace RelayKit::Common {

// Calls function(argument) on a new detached thread. True when it started;
// false, with nothing started, for a missing function or when the system
// refuses a thread.
bool startDetachedThread(void (*function)(void*), void* argument);

}  // namespace RelayKit::Common
