#include "engine/input/InputLock.h"

namespace keld {

namespace {
bool inputLockOn = false;
bool alwaysShowPromptsOn = true;
}  // namespace

bool inputLocked() { return inputLockOn; }
void setInputLocked(bool on) { inputLockOn = on; }

bool alwaysShowPrompts() { return alwaysShowPromptsOn; }
void setAlwaysShowPrompts(bool on) { alwaysShowPromptsOn = on; }

}  // namespace keld
