#pragma once
// The scenes the program can show until the game brings its own, chosen by
// --scene NAME: the test pattern (the default) and the engine's demonstration
// scenes.

#include <string_view>

namespace keld {
class KeldApplication;
}

namespace keld::linux_platform {

inline constexpr const char* kDefaultScene = "test-pattern";

// Whether --scene knows the name.
bool isLaunchScene(std::string_view name);
// "test-pattern, display-list": the names for the usage text.
const char* launchSceneNames();
// The application that shows the scene; the test pattern for an unknown name.
KeldApplication* newLaunchSceneApplication(std::string_view name);

}  // namespace keld::linux_platform
