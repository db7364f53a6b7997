#include "platform/linux/LinuxTextViewPlatform.h"

#include "platform/linux/LinuxInputTextField.h"

namespace keld::linux_platform {

OSInputTextField* LinuxTextViewPlatform::createTextField(InputTextField& field) {
    return new LinuxInputTextField(field);
}

void LinuxTextViewPlatform::setTextInputActive(bool any) {
    if (any) return;
    if (LinuxInputTextField* view = LinuxInputTextField::focusedView()) view->onDeactivated();
}

LinuxTextViewPlatform& linuxTextViewPlatform() {
    static auto* platform = new LinuxTextViewPlatform();
    return *platform;
}

}  // namespace keld::linux_platform
