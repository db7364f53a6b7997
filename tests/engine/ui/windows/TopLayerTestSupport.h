#pragma once
// What the top layer's tests share: the UI rig (480 x 320) with a TopLayer
// as the application's top layer, global navigation off, a network-status
// double, and the window statics put back.

#include <gtest/gtest.h>

#include <string>

#include "engine/app/Device.h"
#include "engine/app/NetworkStatus.h"
#include "engine/app/OrientationController.h"
#include "engine/localisation/BuiltInLabels.h"
#include "engine/localisation/Languages.h"
#include "engine/ui/focus/FocusManager.h"
#include "engine/ui/windows/TopLayer.h"
#include "engine/ui/windows/Window.h"
#include "support/UiTestSupport.h"

namespace keld::testing {

class NetworkStatusDouble : public INetworkStatus {
public:
    std::string getServiceName() const override { return serviceName; }
    int getRoundTripTime() const override { return roundTrip; }
    bool isInRoom() const override { return inRoom; }

    std::string serviceName = "Test Network";
    int roundTrip = 0;
    bool inRoom = false;
};

// The transitions' pieces without the frame around them.
class TopLayerProbe : public TopLayer {
public:
    using TopLayer::transitionInPieces;
    using TopLayer::transitionOutPieces;
};

class TopLayerTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The built-in English texts.
        registerBuiltInLabels();
        savedNavigation_ = FocusManager::globalNavigation();
        savedClass_ = Device::deviceClass();
        FocusManager::setGlobalNavigation(false);
        setDeviceClass(2);
        top = new TopLayer();
        top->setDestroyWhenReplaced(true);
        application->setTopLayer(top);
        deleteDeferredObjects();
    }
    void TearDown() override {
        UiTest::TearDown();
        resetLocalization();
        setNetworkStatus(nullptr);
        OrientationController::setCurrent(nullptr);
        Window::openWindowCount = 0;
        Window::pendingOpenCount = 0;
        FocusManager::setGlobalNavigation(savedNavigation_);
        setDeviceClass(savedClass_);
        Device::switchToDefaultInput();
        top = nullptr;
    }

    bool listed(const Window* window) const {
        for (const auto& entry : top->getWindows()) {
            if (entry.get() == window) return true;
        }
        return false;
    }

    TopLayer* top = nullptr;

private:
    bool savedNavigation_ = false;
    int savedClass_ = 0;
};

}  // namespace keld::testing
