#pragma once
// The process-wide window manager: the render scale of the window and the
// desktop window's full-screen capture flag.

namespace keld {

class WindowManager {
public:
    // Created on first use, never destroyed.
    static WindowManager& instance();

    // Nothing on a computer (Device::deviceClass 2); otherwise stores the
    // value held within 0.1 .. 1.5.
    void setRenderScale(float scale);
    float renderScale() const { return renderScale_; }

    bool fullScreenCapture() const { return fullScreenCapture_; }
    void setFullScreenCapture(bool capture) { fullScreenCapture_ = capture; }

    // Back to the start-up values (tests).
    void reset();

private:
    float renderScale_ = 1.0f;
    bool fullScreenCapture_ = false;
};

}  // namespace keld
