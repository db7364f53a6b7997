#pragma once
// Fresh localisation state and default hooks for each test, with a settable
// device (class, input mode, pad) and in-memory bundle files.
#include "engine/localisation/Languages.h"
#include "engine/localisation/LocalisationHooks.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace keld {

class LocalisationTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetLocalization();
        resetLocalisationHooks();
        LocalisationHooks& hooks = localisationHooks();
        hooks.deviceClass = [this] { return deviceClass; };
        hooks.inputMode = [this] { return inputMode; };
        hooks.isGamePadConnected = [this](int pad) { return pad == 0 && padConnected; };
        hooks.inputActionState = [this](std::string_view name) {
            auto found = actions.find(std::string(name));
            return found == actions.end() ? InputActionState::None : found->second;
        };
        hooks.readBundleFile = [this](const std::string& name, std::string& bytes) {
            auto found = files.find(name);
            if (found == files.end()) return false;
            bytes = found->second;
            return true;
        };
        hooks.isBundleResource = [this](const std::string& name) { return files.count(name) != 0; };
        hooks.dispatchGlobalEvent = [this](int id) { events.push_back(id); };
    }
    void TearDown() override {
        resetLocalization();
        resetLocalisationHooks();
    }

    int deviceClass = 0;
    int inputMode = 1;
    bool padConnected = false;
    std::map<std::string, InputActionState> actions;
    std::map<std::string, std::string> files;
    std::vector<int> events;
};

}  // namespace keld
