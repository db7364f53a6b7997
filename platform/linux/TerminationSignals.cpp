#include "platform/linux/TerminationSignals.h"

#include <csignal>

namespace keld::linux_platform {

namespace {
volatile std::sig_atomic_t terminationFlag = 0;

void onTerminationSignal(int) { terminationFlag = 1; }
}  // namespace

void installTerminationHandlers() {
    struct sigaction action {};
    action.sa_handler = &onTerminationSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

bool terminationRequested() { return terminationFlag != 0; }
void clearTerminationRequest() { terminationFlag = 0; }

}  // namespace keld::linux_platform
