#pragma once
// The game's boot-up object: what the engine asks before any game object
// exists. The platform takes its graphics-interface order, the renderer
// lets it shape the graphics options as it registers them and calls its
// global graphics states, and the start-up has it make the Application.
// A static initialiser of its source file makes it on global event 49.

#include <vector>

#include "engine/app/ApplicationBootUpInterface.h"

namespace keld {

class ApplicationBootUp : public ApplicationBootUpInterface {
public:
    // Graphics interface 4: one that no platform of this game offers.
    static constexpr int kGraphicsApiThird = 4;
    // The device-table families whose GPU ratings are the thresholds of the
    // shadow and lighting defaults (iPhone4, iPhone5 and iPhone6 machines).
    static constexpr int kLowFamily = 12;
    static constexpr int kMidFamily = 14;
    static constexpr int kHighFamily = 19;
    // Shown on a choice that stands for what the device cannot do.
    static constexpr int kNoticeUnsupported = 1143;
    static constexpr int kLowMemoryMB = 800;

    // The listener of event 49: the boot-up object, made once, becomes the
    // engine's. Its first call also marks the start-up's time.
    static void createAndSetApplicationSettings();
    // Seconds on the process clock when the boot-up object was made (0
    // before).
    static double startSeconds();

    // Landscape, both sides (6).
    int getSupportedOrientations() override;
    // Appends OpenGL ES, Metal and 4: the platform tries OpenGL ES first.
    void getGraphicsApiOrder(std::vector<int>& apis) override;
    // Hides the shadow options, shows "ssao", builds "shadows_config"
    // ("Shadows": Off, Low, Med, High) cut to what the device can do, and
    // picks the shadow and "lighting" defaults by the GPU rating.
    void configureGraphicsOptions() override;
    // Once, before the application exists: deferred lighting allowed, the
    // "ORVEL" shader define, the deferred lights' shader and the ground-prop
    // and effects defaults. On every call, a deferred main pass gets the
    // game's values: the renderer calls again after each switch of its
    // lighting pass.
    void configureGlobalGraphicsStates() override;
    // A new Application.
    KeldApplication* createApplication() override;

    // The GPU ratings the defaults step at.
    static int lowRating();
    static int midRating();
    static int highRating();

private:
    bool globalStatesSet_ = false;
};

}  // namespace keld
