#include "engine/app/LockstepScript.h"

#include <sstream>

namespace keld {

bool readLockstepScript(const std::string& text, std::multimap<int, LockstepAction>& pending) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        std::istringstream fields(line);
        int t = 0, player = 0, id = 0, param = 0;
        if (!(fields >> t >> player >> id >> param)) return false;
        LockstepAction a;
        a.turn = t;
        a.playerNumber = uint16_t(player);
        a.actionId = uint16_t(id);
        a.intParam = param;
        for (float& p : a.params) {
            if (!(fields >> p)) p = 0.0f;
        }
        pending.insert({t, a});
    }
    return true;
}

}  // namespace keld
