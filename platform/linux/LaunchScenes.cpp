#include "platform/linux/LaunchScenes.h"

#include "platform/linux/DisplayListScene.h"
#include "platform/linux/TestPatternApplication.h"

namespace keld::linux_platform {

namespace {

struct LaunchScene {
    const char* name;
    KeldApplication* (*make)();
};

// Later scenes join this table.
constexpr LaunchScene kScenes[] = {
    {"test-pattern", &newTestPatternApplication},
    {"display-list", &newDisplayListSceneApplication},
};

}  // namespace

bool isLaunchScene(std::string_view name) {
    for (const LaunchScene& scene : kScenes) {
        if (name == scene.name) return true;
    }
    return false;
}

const char* launchSceneNames() { return "test-pattern, display-list"; }

KeldApplication* newLaunchSceneApplication(std::string_view name) {
    for (const LaunchScene& scene : kScenes) {
        if (name == scene.name) return scene.make();
    }
    return newTestPatternApplication();
}

}  // namespace keld::linux_platform
