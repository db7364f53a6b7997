#include "relay/peer/TransportConnect.h"

#include <thread>

namespace RelayKit::Transport::Internal {

void TransportConnect::retain() { references_.fetch_add(1, std::memory_order_relaxed); }

void TransportConnect::release() {
    // acq_rel: the last owner sees every write the others made before
    // letting go.
    if (references_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

void TransportConnect::waitForData(int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace RelayKit::Transport::Internal
