#include "engine/input/glyphs/ButtonList.h"

#include "engine/app/Device.h"
#include "engine/app/InputEventBuffer.h"
#include "engine/app/InputHooks.h"
#include "engine/app/KeldApplication.h"
#include "engine/core/object/GlobalEvents.h"

namespace keld {

namespace {

ButtonListCalls& installedButtonList() {
    static ButtonListCalls* calls = new ButtonListCalls();
    return *calls;
}

bool complete(const ButtonListCalls& c) {
    return c.first && c.next && c.resetPointerPress && c.releasePointerPress && c.cancelPointerPress &&
           c.sameScrollPane && c.isReleased && c.refreshPrompt && c.refreshInputState;
}

// Calls `visit` on every button; the next one is taken first, so a button
// may leave the list while it is visited.
template <typename Visit>
void forEachButton(Visit visit) {
    const ButtonListCalls& c = installedButtonList();
    if (!c.first) return;
    for (Button* button = c.first(); button;) {
        Button* following = c.next(button);
        visit(button);
        button = following;
    }
}

void addRouteSteps() { setRouteStepHooks(&broadcastBeforeRouting, &broadcastAfterRouting); }
void removeRouteSteps() { setRouteStepHooks(nullptr, nullptr); }

INITIALIZER(addRouteSteps, removeRouteSteps);

}  // namespace

bool installButtonList(const ButtonListCalls& calls) {
    if (!complete(calls)) return false;
    installedButtonList() = calls;
    return true;
}

void resetButtonList() { installedButtonList() = ButtonListCalls(); }

bool isButtonListInstalled() { return installedButtonList().first != nullptr; }

void broadcastPointerPress(int index) {
    forEachButton([index](Button* button) { installedButtonList().resetPointerPress(button, index); });
}

void broadcastPointerRelease(int index) {
    forEachButton([index](Button* button) { installedButtonList().releasePointerPress(button, index); });
}

void cancelOtherPresses(Button* button, int index) {
    const bool everyButton = Device::deviceClass() == 2 || Device::inputMode() == 2;
    forEachButton([&](Button* other) {
        if (other == button) return;
        if (everyButton || installedButtonList().sameScrollPane(other, button)) installedButtonList().cancelPointerPress(other, index);
    });
}

void refreshAllPrompts() {
    if (isQuitRequested()) return;
    forEachButton([](Button* button) {
        if (installedButtonList().isReleased(button)) return;
        installedButtonList().refreshPrompt(button);
        installedButtonList().refreshInputState(button);
    });
}

void broadcastBeforeRouting(InputEvent& record) {
    if (record.device == kInputDeviceTouch && record.type == kInputPress) broadcastPointerPress(record.index);
}

void broadcastAfterRouting(InputEvent& record) {
    if (record.device == kInputDeviceTouch && (record.type == kInputTap || record.type == kInputRelease))
        broadcastPointerRelease(record.index);
}

}  // namespace keld
