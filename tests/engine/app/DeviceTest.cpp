#include <gtest/gtest.h>

#include "ApplicationTestSupport.h"
#include "engine/app/Device.h"
#include "engine/app/OrientationController.h"
#include "engine/app/WindowManager.h"
#include "engine/files/ResourceVariants.h"

namespace keld {
namespace {

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::resetApplicationFrame();
        File::defaultVariantTags.store(0);
        WindowManager::instance().reset();
    }
    void TearDown() override {
        testing::resetApplicationFrame();
        File::defaultVariantTags.store(0);
        WindowManager::instance().reset();
        for (int i = 0; i < kGlobalOptionCount; ++i) setGlobalOption(i, 0);
        File::defaultVariantTags.store(0);
    }
};

TEST_F(DeviceTest, ScreenSizeSetsTheStageScale) {
    EXPECT_EQ(Device::screenScale(), -1.0f);
    EXPECT_EQ(stageWidth(), 480.0f);
    EXPECT_EQ(stageHeight(), 320.0f);
    struct Case {
        int width, height;
        bool landscape;
        float scale;
    };
    const Case cases[] = {
        {1920, 1080, true, 3.375f},    // wide: the height fits 320
        {1024, 768, true, 2.1333333f},  // 4:3: the width fits 480
        {750, 1334, false, 2.34375f},   // tall phone: the width fits 320
        {768, 1024, false, 2.1333333f}, // portrait tablet: the height fits 480
        {480, 320, true, 1.0f},         // exactly 1.5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
        setDeviceScreenSize(c.width, c.height, c.landscape);
        EXPECT_NEAR(Device::screenScale(), c.scale, 1e-4);
        EXPECT_EQ(screenWidth(), static_cast<float>(c.width));
        EXPECT_NEAR(stageWidth() * c.scale, c.width, 1e-2);
        EXPECT_NEAR(stageHeight() * c.scale, c.height, 1e-2);
    }
    // A size without pixels changes nothing.
    setDeviceScreenSize(0, 720, true);
    EXPECT_EQ(screenWidth(), 480.0f);
}

TEST_F(DeviceTest, GlobalOptionsWriteTheVariantTags) {
    using namespace File;
    struct Step {
        int index, value;
        int32_t tags;
    };
    const Step steps[] = {
        {0, 1, kTagLr},
        {1, 1, kTagLr | kTagLq},
        {0, 0, kTagLq},
        {4, 1, kTagLq | kTag2x | kTag4x | kTag8x},
        {2, 0, kTagLq},  // clears bits 0, 2 and 3
        {3, 3, kTagLq | kTag2x | kTag4x},
        {3, 2, kTagLq | kTag2x},  // only the lowest bit of options 3 and 4 counts
        {2, 5, kTagLq | kTag2x},
        {9, 1, kTagLq | kTag2x},  // not a variant option
        {-1, 1, kTagLq | kTag2x},
        {kGlobalOptionCount, 1, kTagLq | kTag2x},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(::testing::Message() << s.index << "=" << s.value);
        setGlobalOption(s.index, s.value);
        EXPECT_EQ(defaultVariantTags.load(), s.tags);
    }
    EXPECT_EQ(getGlobalOption(3), 2);
    EXPECT_EQ(getGlobalOption(9), 1);
    EXPECT_EQ(getGlobalOption(-1), 0);
    EXPECT_EQ(globalOptionFlags() & 0x3f, (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4)) << "option 0 is off again";
}

TEST_F(DeviceTest, VersionComparison) {
    struct Case {
        const char* have;
        const char* wanted;
        bool atLeast;
    };
    const Case cases[] = {
        {"10.3", "10.3", true},     {"10", "10.0.0", true}, {"10.0.0", "10", true},  {"10.0.1", "10", true},
        {"9.3", "10.0", false},     {"11", "10.9", true},   {"6.1.0-18-amd64", "6.1", true},
        {"10.2", "10.10", false},   {"", "7.0", false},     {"", "0", true},         {"7.0", "", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isVersionAtLeast(c.have, c.wanted), c.atLeast) << c.have << " vs " << c.wanted;
    }
    Device device;
    device.osVersion = "14.2";
    Device::setInstance(&device);
    EXPECT_TRUE(isOSVersionAtLeast("14.2"));
    EXPECT_FALSE(isOSVersionAtLeast("14.3"));
    Device::setInstance(nullptr);
    EXPECT_FALSE(isOSVersionAtLeast("1"));
}

TEST_F(DeviceTest, ModelTableAndHaptics) {
    struct HapticDevice : Device {
        std::vector<int> played;
        bool playHapticFeedback(int kind) override {
            played.push_back(kind);
            return true;
        }
    } device;
    for (auto [id, power, ram] : {std::tuple{12, 2, 512}, {19, 4, 1024}, {43, 14, 4096}, {0, 999, 256},
                                  {44, 999, 256}, {-3, 999, 256}}) {
        device.setModel(id);
        EXPECT_EQ(device.gpuPower, power) << id;
        EXPECT_EQ(device.ramMB, ram) << id;
    }
    for (int kind = -1; kind <= 7; ++kind) device.playHaptic(kind);
    EXPECT_TRUE(device.played.empty()) << "no haptics on this system";
    device.hasHapticsOs = true;
    for (int kind = -1; kind <= 7; ++kind) device.playHaptic(kind);
    EXPECT_EQ(device.played, (std::vector<int>{0, 1, 4, 5, 6}));
    device.isPhone = true;
    device.vibrate();
    EXPECT_EQ(device.played, (std::vector<int>{0, 1, 4, 5, 6})) << "vibrating plays no haptic";
    device.hapticsEnabled = false;
    EXPECT_FALSE(device.playHaptic(0));
    EXPECT_NE(device.debugReport().find("GPU Power: 999\n"), std::string::npos);
}

TEST_F(DeviceTest, MachineNamesGiveModels) {
    struct Case {
        const char* machine;
        int id, power, ram;
    };
    const Case cases[] = {
        {"iPhone10,3", 28, 8, 2048}, {"iPhone1,1", 1, 1, 256},    {"iPhone1,2", 2, 1, 256},
        {"iPhone1,3", 0, 999, 256},  {"iPhone1", 0, 999, 256},    {"iPhone2,1", 3, 1, 256},
        {"iPhone15,2", 39, 13, 6144}, {"iPhone16,1", 40, 14, 6144}, {"iPhone3", 4, 1, 512},
        {"iPhone1x", 0, 999, 256},   {"iPhone100,1", 0, 999, 256}, {"iPod7,1", 23, 5, 1024},
        {"iPod6,1", 0, 999, 256},    {"iPad3,4", 16, 3, 1024},    {"iPad3,6", 16, 3, 1024},
        {"iPad3,1", 13, 2, 1024},    {"iPad31", 0, 999, 256},     {"iPad3", 13, 2, 1024},
        {"iPad6,11", 27, 6, 2048},   {"iPad6,12", 27, 6, 2048},   {"iPad6,3", 25, 7, 4096},
        {"iPad6,1", 25, 7, 4096},    {"iPad7,5", 31, 7, 2048},    {"iPad7,1", 32, 8, 4096},
        {"iPad11,1", 34, 9, 3072},   {"iPad1,1", 9, 1, 256},      {"iPad14,2", 43, 14, 4096},
        {"x86_64", 10, 2, 512},      {"i386", 10, 2, 512},        {"x86_64,1", 0, 999, 256},
        {"", 0, 999, 256},           {"arm64", 0, 999, 256},      {"ipad3,4", 0, 999, 256},
        {"iPad3,4 ", 13, 2, 1024},
    };
    Device device;
    for (const Case& c : cases) {
        device.setModel(machineModelId(c.machine));
        EXPECT_EQ(device.modelId, c.id) << '"' << c.machine << '"';
        EXPECT_EQ(device.gpuPower, c.power) << c.machine;
        EXPECT_EQ(device.ramMB, c.ram) << c.machine;
    }
}

TEST_F(DeviceTest, PlatformServicesDefaultToNothing) {
    Device device;
    EXPECT_TRUE(device.idleTimerEnabled());
    device.setIdleTimerEnabled(false);
    EXPECT_FALSE(device.idleTimerEnabled());
    device.copyToPasteboard("x");
    EXPECT_EQ(device.getPasteboardText(), "") << "the clipboard is never read back";
    EXPECT_FALSE(device.hasForceTouch());
    EXPECT_EQ(device.getAvailableLanguages(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    struct EnglishAndGerman : Device {
        bool isLanguageSupported(int language) const override { return language == 0 || language == 5; }
    } two;
    EXPECT_EQ(two.getAvailableLanguages(), (std::vector<int>{0, 5}));
}

TEST_F(DeviceTest, InputModeSwitchesAnnounceChanges) {
    testing::GlobalEventRecorder recorder;
    EXPECT_EQ(Device::inputMode(), 1);
    Device::switchToTouchInput();
    Device::switchToGamePadInput();
    Device::switchToGamePadInput();
    Device::setDeviceClass(2);
    Device::switchToDefaultInput();
    EXPECT_EQ(Device::inputMode(), 0);
    EXPECT_EQ(recorder.ids(), (std::vector<int>{36, 36}));
}

TEST_F(DeviceTest, RenderScaleIsHeldInRangeExceptOnAComputer) {
    WindowManager& windows = WindowManager::instance();
    for (auto [in, out] : {std::pair{0.05f, 0.1f}, {2.0f, 1.5f}, {0.75f, 0.75f}}) {
        windows.setRenderScale(in);
        EXPECT_FLOAT_EQ(windows.renderScale(), out);
    }
    Device::setDeviceClass(2);
    windows.setRenderScale(0.5f);
    EXPECT_FLOAT_EQ(windows.renderScale(), 0.75f);
}

TEST_F(DeviceTest, OrientationPreferenceAndChanges) {
    struct Case {
        int defaultBits, saved, supported, preferred;
    };
    const Case cases[] = {
        {6, 1, 6, 6},   // a saved portrait preference outside the supported set is ignored
        {6, 4, 7, 4},   // a saved preference that is supported wins
        {7, -1, 6, 6},  // default "all": everything supported
        {1, -1, 6, 6},  // a default outside the supported set falls back to it
    };
    for (const Case& c : cases) {
        OrientationController controller(c.defaultBits);
        EXPECT_EQ(controller.initPreference(c.saved, c.supported), c.preferred);
    }

    struct App : KeldApplication {
        std::vector<int> changes;
        void onOrientationChanged(int bits) override { changes.push_back(bits); }
    };
    auto* app = new App();
    OrientationController controller;
    controller.queueOrientationChange(2);  // landscape to landscape
    controller.queueOrientationChange(1);  // to portrait
    controller.queueOrientationChange(1);
    controller.queueOrientationChange(4);  // back to landscape
    controller.processOrientationChanges();
    EXPECT_EQ(app->changes, (std::vector<int>{1, 4}));
    EXPECT_EQ(controller.getCurrentOrientation(), 4);

    OrientationController::setCurrent(&controller);
    for (auto [supported, portrait, landscape, requested] :
         {std::tuple{6, false, true, 6}, {7, true, true, 1}, {1, true, false, 1}, {2, false, true, 2}}) {
        controller.initPreference(-1, supported);
        EXPECT_EQ(KeldApplication::supportsPortrait(), portrait) << supported;
        EXPECT_EQ(KeldApplication::supportsLandscape(), landscape) << supported;
        KeldApplication::requestSupportedOrientation();
        EXPECT_EQ(controller.getPreferredOrientation(), requested) << supported;
    }
    OrientationController::setCurrent(nullptr);

    controller.setPreferredOrientation(2);
    EXPECT_TRUE(controller.isRotationPending());
    controller.applyRotationRequest();
    EXPECT_FALSE(controller.isRotationPending());
}

}  // namespace
}  // namespace keld
