#pragma once
// The pointer's registration of the UI (engine/input's
// PointerUiRegistration): the UI keeps one record, each part of it fills its
// entries and installs the record whole, since installing replaces every
// entry.

#include "engine/input/PointerUiRegistration.h"

namespace keld {

// The UI's record, its entries null until a part fills them.
PointerUiRegistration& uiPointerRegistration();
// Installs the record as it stands.
void installUiPointerRegistration();

}  // namespace keld
