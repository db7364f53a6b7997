#include "game/panes/common/PendingRecruit.h"

namespace keld {

int32_t& pendingRecruitType() {
    static int32_t type = kNoPendingRecruit;
    return type;
}

}  // namespace keld
