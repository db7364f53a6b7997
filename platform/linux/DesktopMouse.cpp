#include "platform/linux/DesktopMouse.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/app/Device.h"
#include "engine/core/os/WorkQueues.h"

namespace keld::linux_platform {

void DesktopMouse::stageToWindow(float x, float y, int width, int height, int& px, int& py) {
    const float stageW = stageWidth();
    const float stageH = stageHeight();
    const float fx = stageW > 0.0f ? x / stageW : 0.0f;
    const float fy = stageH > 0.0f ? 1.0f - y / stageH : 0.0f;
    const int maxX = std::max(width - 1, 0);
    const int maxY = std::max(height - 1, 0);
    px = std::clamp(int(std::lround(std::clamp(fx, 0.0f, 1.0f) * float(width))), 0, maxX);
    py = std::clamp(int(std::lround(std::clamp(fy, 0.0f, 1.0f) * float(height))), 0, maxY);
}

void DesktopMouse::platformWarpCursor(float x, float y) {
    const uint32_t id = windowId_;
    runOnThread(kWorkMainThread, [id, x, y] {
        SDL_Window* window = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetWindowFromID(id) : nullptr;
        if (!window) return;
        int width = 0, height = 0;
        SDL_GetWindowSize(window, &width, &height);
        int px = 0, py = 0;
        stageToWindow(x, y, width, height, px, py);
        SDL_WarpMouseInWindow(window, px, py);
    });
}

void DesktopMouse::platformCursorHiddenChanged(bool hidden) {
    runOnThread(kWorkMainThread, [hidden] {
        if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(hidden ? SDL_DISABLE : SDL_ENABLE);
    });
}

}  // namespace keld::linux_platform
