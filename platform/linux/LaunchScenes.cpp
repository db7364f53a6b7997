#include "platform/linux/LaunchScenes.h"

#include <algorithm>
#include <vector>

#include "platform/linux/DisplayListScene.h"
#include "platform/linux/TestPatternApplication.h"

namespace keld::linux_platform {

namespace {

struct LaunchScene {
    std::string name;
    std::string summary;
    LaunchSceneFactory make;
    bool builtIn;
};

std::vector<LaunchScene>& scenes() {
    static std::vector<LaunchScene> table = {
        {kTestPatternScene, "the test pattern with the sound check", &newTestPatternApplication, true},
        {"display-list", "sprites and a fill on a 3D layer, one unit per pixel", &newDisplayListSceneApplication, true},
    };
    return table;
}

std::string& defaultName() {
    static std::string name = kTestPatternScene;
    return name;
}

const LaunchScene* find(std::string_view name) {
    for (const LaunchScene& scene : scenes()) {
        if (scene.name == name) return &scene;
    }
    return nullptr;
}

}  // namespace

bool registerLaunchScene(std::string_view name, std::string_view summary, LaunchSceneFactory make) {
    if (name.empty() || !make || name.find_first_of(" \t\n=") != std::string_view::npos || find(name)) return false;
    scenes().push_back({std::string(name), std::string(summary), make, false});
    return true;
}

void unregisterLaunchScene(std::string_view name) {
    std::vector<LaunchScene>& table = scenes();
    for (auto it = table.begin(); it != table.end(); ++it) {
        if (it->name == name && !it->builtIn) {
            // The default never names a scene that is gone.
            if (defaultName() == name) defaultName() = kTestPatternScene;
            table.erase(it);
            return;
        }
    }
}

bool setDefaultLaunchScene(std::string_view name) {
    if (!name.empty() && !find(name)) return false;
    defaultName() = std::string(name);
    return true;
}

const std::string& defaultLaunchScene() { return defaultName(); }

bool isLaunchScene(std::string_view name) { return find(name) != nullptr; }

std::string launchSceneNames() {
    std::string names;
    for (const LaunchScene& scene : scenes()) {
        if (!names.empty()) names += ", ";
        names += scene.name;
    }
    return names;
}

std::string launchSceneSummaries() {
    std::string lines;
    for (const LaunchScene& scene : scenes()) {
        std::string line = "                       " + scene.name;
        // The summaries start in one column where the names leave room.
        line.resize(std::max<size_t>(line.size() + 2, 40), ' ');
        lines += line + scene.summary + (scene.name == defaultName() ? " (default)\n" : "\n");
    }
    return lines;
}

KeldApplication* newLaunchSceneApplication(std::string_view name) {
    if (const LaunchScene* scene = find(name)) return scene->make();
    return newTestPatternApplication();
}

}  // namespace keld::linux_platform
