#pragma once
// The focus managers' shared state, for the manager's own sources: the
// active list, the navigation count, the defaults copied into new managers,
// the global-navigation list and the removed items waiting for deletion.
// Game thread only, no lock.

#include <cstdint>
#include <vector>

#include "engine/display/text/SoundDefinition.h"
#include "engine/ui/focus/FocusManager.h"

namespace keld::focus_detail {

struct FocusGlobals {
    // The most recently activated first.
    std::vector<FocusManager*> active;
    // handleInput does nothing at 0 or below.
    int32_t navigationCount = 1;
    bool spatialUsed = false;
    FocusManager::ActionLayer confirm{"GenericConfirm", 0};
    FocusManager::ActionLayer move{"GenericPrimaryMenuMove", 2};
    SoundDefinition focusSound;
    bool globalNavigation = true;
    FocusManager* globalFirst = nullptr;
    FocusManager* globalLast = nullptr;
    int32_t globalCount = 0;
    std::vector<FocusManagerItem*> freeItems;
    bool sweeperListening = false;
    int64_t gridSearchCellLimit = 4096;
};

// Built on first use, never destroyed.
FocusGlobals& focusGlobals();

// Nested chains deeper than this are cut: a manager nested in itself would
// otherwise be followed for ever.
inline constexpr int kMaxFocusNesting = 32;

}  // namespace keld::focus_detail
