#include "platform/linux/LinuxProgram.h"

#include "engine/core/os/Log.h"
#include "platform/linux/DesktopPlugin.h"
#include "platform/linux/HeadlessPlugin.h"
#include "platform/linux/TerminationSignals.h"

namespace keld::linux_platform {

int runLinuxProgram(const LaunchOptions& options) {
    installTerminationHandlers();
    if (!options.headless) {
        DesktopPlugin desktop(options.bundle, options.documents);
        if (desktop.openWindow()) {
            desktop.setFrameLimit(options.frames);
            const int code = desktop.runMainLoop();
            desktop.closeWindow();
            return code;
        }
        logMessage("running without a window");
    }
    HeadlessPlugin headless(options.bundle, options.documents);
    headless.setFrameLimit(options.frames);
    return headless.runMainLoop();
}

}  // namespace keld::linux_platform
