#include "engine/app/WindowManager.h"

#include <algorithm>

#include "engine/app/Device.h"

namespace keld {

WindowManager& WindowManager::instance() {
    static WindowManager* manager = new WindowManager();
    return *manager;
}

void WindowManager::setRenderScale(float scale) {
    if (Device::deviceClass() == 2) return;
    if (!(scale == scale)) return;
    renderScale_ = std::clamp(scale, 0.1f, 1.5f);
}

void WindowManager::reset() { *this = WindowManager(); }

}  // namespace keld
