#pragma once
// The one object through which the engine asks the game, before any game
// object exists, which graphics interfaces to try, which graphics options to
// offer, how to set the renderer's global states and how to create the
// application. The game registers a listener for global event 49 that creates
// it and hands it to KeldApplication::setBootUpInterface.

#include <vector>

namespace keld {

class KeldApplication;

// Graphics interface codes.
inline constexpr int kGraphicsApiMetal = 1;
inline constexpr int kGraphicsApiOpenGLES = 2;

// Orientation bits: 1 portrait, 2 and 4 the two landscape sides.
inline constexpr int kOrientationPortrait = 1;
inline constexpr int kOrientationLandscapeRight = 2;
inline constexpr int kOrientationLandscapeLeft = 4;
inline constexpr int kOrientationLandscape = 6;
inline constexpr int kOrientationAll = 7;

class ApplicationBootUpInterface {
public:
    virtual ~ApplicationBootUpInterface() = default;

    // The orientations the application may be shown in.
    virtual int getSupportedOrientations() { return kOrientationLandscape; }
    // The orientations it starts in unless the player chose others.
    virtual int getDefaultOrientation() { return getSupportedOrientations(); }
    // Appends graphics interface codes, most preferred first.
    virtual void getGraphicsApiOrder(std::vector<int>& apis) { apis.push_back(kGraphicsApiOpenGLES); }
    // Adjusts the renderer's registered graphics options.
    virtual void configureGraphicsOptions() {}
    // Sets renderer-wide states before the application exists (game thread).
    virtual void configureGlobalGraphicsStates() {}
    // The new application object (game thread). Null stops the start-up.
    virtual KeldApplication* createApplication() = 0;
    // The input-device kind of the built-in texts: 1 touch.
    virtual int defaultInputDevice() { return 1; }
};

}  // namespace keld
