#include "engine/ui/UiPointerRegistration.h"

namespace keld {

PointerUiRegistration& uiPointerRegistration() {
    static auto* registration = new PointerUiRegistration();  // never destroyed
    return *registration;
}

void installUiPointerRegistration() { setPointerUiRegistration(uiPointerRegistration()); }

}  // namespace keld
