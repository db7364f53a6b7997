#pragma once
// Scripted turn actions as text, one "turn player id int p0 ... p4" line per
// action (missing floats read as 0): how the headless battles and the
// skirmish scene replay their players' parts.

#include <map>
#include <string>

#include "engine/app/LockstepTurns.h"

namespace keld {

// The lines into `pending` by turn; false (nothing kept from the bad line
// on) at a line that does not read. Blank lines are skipped.
bool readLockstepScript(const std::string& text, std::multimap<int, LockstepAction>& pending);

}  // namespace keld
