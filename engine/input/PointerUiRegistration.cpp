#include "engine/input/PointerUiRegistration.h"

namespace keld {

namespace {

PointerUiRegistration& installed() {
    static PointerUiRegistration registration;
    return registration;
}

}  // namespace

void setPointerUiRegistration(const PointerUiRegistration& registration) { installed() = registration; }

const PointerUiRegistration& pointerUiRegistration() { return installed(); }

}  // namespace keld
