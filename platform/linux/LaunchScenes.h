#pragma once
// The scenes the program can show until the game brings its own, chosen by
// --scene NAME: the test pattern, the engine's demonstration scenes and the
// program's own. The ones this layer holds come first; the program above it
// adds its own with registerLaunchScene, and may make one of them the
// default, before it reads the command line.

#include <string>
#include <string_view>

namespace keld {
class KeldApplication;
}

namespace keld::linux_platform {

inline constexpr const char* kTestPatternScene = "test-pattern";

using LaunchSceneFactory = KeldApplication* (*)();

// Adds a scene under a name not taken yet, with the line --help shows for
// it. False (nothing added) for an empty or taken name, a name with a space
// or a missing factory.
bool registerLaunchScene(std::string_view name, std::string_view summary, LaunchSceneFactory make);
// Takes a registered scene out again (tests); the built-in ones stay.
void unregisterLaunchScene(std::string_view name);

// The scene shown without --scene: the test pattern until the program names
// another registered scene, or "" (none: a program that starts something of
// its own without --scene). False (nothing changed) for an unknown name.
bool setDefaultLaunchScene(std::string_view name);
const std::string& defaultLaunchScene();

// Whether --scene knows the name.
bool isLaunchScene(std::string_view name);
// "test-pattern, display-list, ...": the names in table order.
std::string launchSceneNames();
// One line per scene for the usage text: the name, then its summary, the
// default one marked.
std::string launchSceneSummaries();
// The application that shows the scene; the test pattern for an unknown name.
KeldApplication* newLaunchSceneApplication(std::string_view name);

}  // namespace keld::linux_platform
