#pragma once
// Two switches of the input parts that widgets read: the input lock (a
// tutorial holds every widget still except the ones that ignore it) and the
// always-show-prompts switch that lets buttons show their key and pad
// glyphs at all times. Game thread only.

namespace keld {

// Off at start.
bool inputLocked();
void setInputLocked(bool on);

// On at start.
bool alwaysShowPrompts();
void setAlwaysShowPrompts(bool on);

}  // namespace keld
