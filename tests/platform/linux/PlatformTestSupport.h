#pragma once
// A temporary folder per test and the boot-up object the platform tests run.

#include <filesystem>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/app/ApplicationBootUpInterface.h"
#include "engine/app/ApplicationTestSupport.h"
#include "engine/app/KeldApplication.h"
#include "engine/files/BundleIndex.h"
#include "engine/files/FileLocations.h"
#include "engine/input/actions/InputActionController.h"
#include "engine/input/actions/InputActionRegistry.h"

namespace keld::testing {

struct TemporaryFolder {
    std::filesystem::path path;
    TemporaryFolder() {
        path = std::filesystem::temp_directory_path() /
               ("keld_platform_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(path);
    }
    ~TemporaryFolder() {
        std::filesystem::remove_all(path);
        File::setDocumentsDirectory("");
        File::setResourceRoot("");
    }
    std::string text() const { return path.string() + "/"; }
};

struct PlainBootUp : ApplicationBootUpInterface {
    KeldApplication* createApplication() override { return new KeldApplication(); }
};

// Takes back what the program's start (runLinuxProgram) sets up for the
// whole run and never undoes: the default input actions with the action
// controller's base layer (a later scene would show their glyphs) and the
// bundle root.
inline void undoProgramStart() {
    InputActionController::instance()->reset();
    resetInputActions();
    File::setResourceRoot("");
}

// A fresh application frame with the plain boot-up object, and a folder.
class PluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetApplicationFrame();
        KeldApplication::setBootUpInterface(&bootUp);
    }
    void TearDown() override { resetApplicationFrame(); }
    PlainBootUp bootUp;
    TemporaryFolder folder;
};

}  // namespace keld::testing
