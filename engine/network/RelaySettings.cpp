#include "engine/network/RelaySettings.h"

#include <cctype>

#include "RelayApplicationId.h"

namespace keld {

std::string relayApplicationId() { return KELD_RELAY_APP_ID; }

bool isRelayApplicationId(const std::string& text) {
    static constexpr size_t kGroups[] = {8, 4, 4, 4, 12};
    size_t at = 0;
    for (size_t g = 0; g < 5; ++g) {
        if (g > 0) {
            if (at >= text.size() || text[at] != '-') return false;
            ++at;
        }
        for (size_t i = 0; i < kGroups[g]; ++i, ++at) {
            if (at >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[at]))) return false;
        }
    }
    return at == text.size();
}

}  // namespace keld
