#include "relay/peer/ApplicationId.h"

#include <cctype>
#include <cstddef>

namespace RelayKit::Transport {

bool isApplicationId(const std::string& text) {
    static constexpr size_t kGroups[] = {8, 4, 4, 4, 12};
    size_t at = 0;
    for (size_t g = 0; g < 5; ++g) {
        if (g > 0) {
            if (at >= text.size() || text[at] != '-') return false;
            ++at;
        }
        for (size_t n = 0; n < kGroups[g]; ++n, ++at)
            if (at >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[at]))) return false;
    }
    return at == text.size();
}

}  // namespace RelayKit::Transport
