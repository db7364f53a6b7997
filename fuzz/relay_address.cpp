// Any text through the relay transport's address split: it never reads past
// the text, and answers either error 14 or a port 1-65,535 with a host that
// is a part of the text.
#include <cstdint>
#include <cstdlib>

#include "fuzz/FuzzTarget.h"
#include "relay/common/RelayString.h"
#include "relay/peer/AddressSplit.h"

KELD_FUZZ_TARGET(relay_address)(const uint8_t* data, size_t size) {
    using RelayKit::Common::RelayString;
    if (size > 4096) return 0;
    const RelayString text(reinterpret_cast<const char*>(data), static_cast<unsigned int>(size));
    for (uint16_t defaultPort : {uint16_t{5055}, uint16_t{4530}}) {
        const auto split = RelayKit::Transport::splitAddress(text, defaultPort);
        if (split.error != 0) {
            if (split.error != 14) std::abort();
            continue;
        }
        if (split.port == 0) std::abort();
        if (split.host.length() > 0 && text.indexOf(split.host) < 0) std::abort();
    }
    return 0;
}
