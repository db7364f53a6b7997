#pragma once
// The orientation controller of this machine. A window takes either shape, so
// every orientation is supported; the current one follows the window's shape
// and the player's preference is kept under "preferred_orientation" in
// config_window.json. A rotation request swaps the window's width and height
// when its shape is not one the preference holds.

#include "engine/app/OrientationController.h"

namespace keld::linux_platform {

class LinuxOrientationController : public OrientationController {
public:
    // Creates the controller once (under a lock) and makes it current, with
    // the preference saved in the documents folder; later calls return it.
    static LinuxOrientationController* ensureInstance();
    // Uninstalls and deletes it (a plug-in's end).
    static void destroyInstance();

    // The orientation bit of a width x height shape: taller gives 1; wider
    // (or square) the landscape bit the preference holds, 4 before 2.
    static int shapeOrientation(int width, int height, int preferred);

    // Main thread: when a rotation is pending and the preference excludes the
    // window's shape, the window turns (width and height swapped) and the new
    // orientation is queued; then the request is done.
    void applyRotationRequest() override;
    void savePreference(int bits) override;
    bool hasSavedPreference() const override;
    void clearSavedPreference() override;

private:
    explicit LinuxOrientationController(int defaultOrientation);
};

}  // namespace keld::linux_platform
