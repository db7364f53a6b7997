#pragma once
// The desktop plug-in's pointer: the engine's Mouse with the platform hooks
// on SDL. Warping and showing or hiding the system cursor run on the main
// thread, against the window of the id it was made with; once that window is
// gone they do nothing. The engine draws its own cursor sprite in pointer
// mode, so the platform cursor mode does nothing here.

#include <cstdint>

#include "engine/input/Mouse.h"

namespace keld::linux_platform {

class DesktopMouse : public Mouse {
public:
    // `windowId` is SDL's id of the window the pointer lives in.
    explicit DesktopMouse(uint32_t windowId) : windowId_(windowId) {}

    uint32_t windowId() const { return windowId_; }

    // Stage units (y up) to the window's points (y down) for a window of
    // that size in points, clamped to the window.
    static void stageToWindow(float x, float y, int width, int height, int& px, int& py);

protected:
    void platformWarpCursor(float x, float y) override;
    void platformCursorHiddenChanged(bool hidden) override;

private:
    uint32_t windowId_;
};

}  // namespace keld::linux_platform
