// The scene table behind --scene: the program adds its own scenes to the
// ones the platform holds, and the command line and the usage text follow.
#include <gtest/gtest.h>

#include <string>

#include "engine/app/KeldApplication.h"
#include "platform/linux/LaunchOptions.h"
#include "platform/linux/LaunchScenes.h"

namespace keld::linux_platform {
namespace {

KeldApplication* makeNothing() { return nullptr; }

bool parsesScene(const char* name) {
    const char* argv[] = {"skarnveld", "--scene", name};
    LaunchOptions options;
    std::string error;
    return parseLaunchOptions(3, argv, options, error) && options.scene == name;
}

TEST(LaunchScenes, RegisteredScenesJoinTheCommandLineAndTheUsage) {
    struct Case {
        const char* what;
        const char* name;
        LaunchSceneFactory make;
        bool added;
    };
    const Case cases[] = {
        {"a new name", "orbit-check", &makeNothing, true},
        {"the same name again", "orbit-check", &makeNothing, false},
        {"a built-in name", "display-list", &makeNothing, false},
        {"no name", "", &makeNothing, false},
        {"a name with a space", "two words", &makeNothing, false},
        {"a name with '='", "a=b", &makeNothing, false},
        {"no factory", "no-factory", nullptr, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(registerLaunchScene(c.name, "a scene of the test", c.make), c.added) << c.what;
    }
    EXPECT_TRUE(parsesScene("orbit-check"));
    EXPECT_FALSE(parsesScene("no-factory"));
    EXPECT_EQ(launchSceneNames(), "test-pattern, display-list, orbit-check");
    const std::string usage = launchUsage();
    EXPECT_NE(usage.find("orbit-check"), std::string::npos);
    EXPECT_NE(usage.find("a scene of the test"), std::string::npos);

    // Gone again; the built-in scenes cannot be taken out.
    unregisterLaunchScene("orbit-check");
    unregisterLaunchScene("display-list");
    EXPECT_FALSE(parsesScene("orbit-check"));
    EXPECT_TRUE(parsesScene("display-list"));
    EXPECT_EQ(launchSceneNames(), "test-pattern, display-list");
}

// A program that starts something of its own without --scene has no default
// scene: the options name none until --scene does, and the usage marks none.
TEST(LaunchScenes, NoDefaultSceneLeavesTheChoiceToTheProgram) {
    ASSERT_TRUE(setDefaultLaunchScene(""));
    EXPECT_EQ(LaunchOptions().scene, "");
    EXPECT_EQ(launchUsage().find("(default)"), std::string::npos);
    EXPECT_TRUE(parsesScene("display-list"));
    ASSERT_TRUE(setDefaultLaunchScene(kTestPatternScene));
    EXPECT_EQ(LaunchOptions().scene, kTestPatternScene);
    EXPECT_NE(launchUsage().find("(default)"), std::string::npos);
}

}  // namespace
}  // namespace keld::linux_platform
