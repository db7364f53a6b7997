#pragma once
// The process-wide device object and the device-wide values: form factor,
// input mode, screen and stage sizes, global options and the OS version test.
// A platform plug-in derives its own device from Device and installs it.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/object/Reference.h"

namespace keld {

class Device : public ReferenceObject {
public:
    static constexpr int kModelCount = 44;
    // Per model id: {GPU power rating, memory in MB}. Id 0 (unknown) is
    // {999, 256}.
    static const std::array<std::pair<int, int>, kModelCount> modelTable;

    Device();
    ~Device() override;

    // The installed device, or null. The device does not install itself.
    static Device* instance();
    // Installs a device (null clears); the caller keeps ownership.
    static void setInstance(Device* device);

    // Sets modelId and takes gpuPower and ramMB from the table (id 0 for an
    // id outside it).
    void setModel(int id);

    int modelId = 0;
    int gpuPower = 999;
    int ramMB = 256;
    bool isTablet = false;
    bool isPhone = false;
    bool hasHapticsOs = false;
    // Whether the player's vibrate option allows haptics.
    bool hapticsEnabled = true;
    std::string osName = "Linux";
    std::string osVersion;
    std::string deviceName;
    // A random install id; never a hardware id.
    std::string deviceId;
    std::string appName;
    std::string appId;
    std::string appVersion;
    // Filled by the renderer and the platform for the report.
    int graphicsApi = 0;
    int graphicsApiVersion = 0;
    std::string textureFormat;
    std::string gpuVendor;
    std::string gpuRenderer;
    std::string appLanguages;
    std::string savesPath;

    // Multi-line report for bug reports.
    virtual std::string debugReport() const;

    // The application badge number. The base only keeps it; a platform's
    // device shows it where it can.
    virtual void setBadgeNumber(int number) { badgeNumber_ = number; }
    virtual int getBadgeNumber() const { return badgeNumber_; }

    // The language index 0-11 of the user's preferred language.
    virtual int preferredLanguage() const { return 0; }
    // Whether the application ships the language; false outside 0-11.
    virtual bool isLanguageSupported(int language) const { return language >= 0 && language < 12; }

    // The screen saver (the idle timer) runs while enabled; the base only
    // keeps the flag.
    virtual void setIdleTimerEnabled(bool enabled) { idleTimerEnabled_ = enabled; }
    bool idleTimerEnabled() const { return idleTimerEnabled_; }
    // A phone's vibration; nothing where there is none.
    virtual void vibrate() {}
    // Puts the text on the system clipboard; nothing in the base.
    virtual void copyToPasteboard(const std::string& text) {}
    // Never reads the clipboard back: always "".
    virtual std::string getPasteboardText() const { return {}; }
    virtual bool hasForceTouch() const { return false; }
    // The language indexes the application ships, in the label tables'
    // order; the base lists every supported index.
    virtual std::vector<int> getAvailableLanguages() const;

    // Plays haptic kind 0 (selection), 1 (notification) or 4-6 (impact light,
    // medium, heavy) when the system has haptics and the option allows them;
    // other kinds do nothing. True when something was played.
    bool playHaptic(int kind);

    // --- Process-wide values ------------------------------------------
    // 0 phone, 1 tablet, 2 computer.
    static int deviceClass();
    static void setDeviceClass(int deviceClass);
    // 0 pointer, 1 touch (the start), 2 game pad. The switches fire
    // INPUT_DEVICE_CHANGED (36) on a change.
    static int inputMode();
    static void switchToPointerInput();
    static void switchToTouchInput();
    static void switchToGamePadInput();
    // Pointer on a computer, touch otherwise.
    static void switchToDefaultInput();
    // The factor by which the 480 x 320 reference stage fits the screen;
    // -1 until a screen size is set.
    static float screenScale();

protected:
    // Plays a haptic kind already checked; nothing in the base.
    virtual bool playHapticFeedback(int kind) { return false; }

private:
    int badgeNumber_ = 0;
    bool idleTimerEnabled_ = true;
};

// A device's machine name ("iPhone10,3", "iPad6,11", "x86_64") as its model
// id: a family prefix counts when the name is the prefix or goes on with a
// comma; 0 for anything else.
int machineModelId(std::string_view machine);

// Applies a drawable size: the screen size in pixels, Device::screenScale
// (landscape: height / 320 when width / height >= 1.5, else width / 480;
// portrait: height / 480 when width / height >= 2/3, else width / 320) and the
// stage size, the screen divided by that scale.
void setDeviceScreenSize(int pixelWidth, int pixelHeight, bool landscape);
float screenWidth();
float screenHeight();
// The UI design area; 480 x 320 until a screen size is set. The renderer's
// screen commit sets it (setStageSize).
float stageWidth();
float stageHeight();
void setStageSize(float width, float height);
// The global UI scale; 1 at start.
float uiScale();
void setUiScale(float scale);

// Global options 0 .. kGlobalOptionCount - 1. Options 0-4 are mirrored into
// the resource variant tags: 0 @lr, 1 @lq, 2 @2x (off clears @2x, @4x and @8x),
// 3 @4x and 4 @8x (the lowest bit of the value); options 0-5 also into the
// bits of globalOptionFlags().
inline constexpr int kGlobalOptionCount = 32;
void setGlobalOption(int index, int value);
// 0 for an index outside the array.
int getGlobalOption(int index);
uint32_t globalOptionFlags();

// True when the device's OS version is the given dotted version or newer,
// number by number from the left; a missing number counts as 0, so equal
// versions ("10" and "10.0.0") are "at least".
bool isOSVersionAtLeast(std::string_view version);
// The same comparison of two version texts.
bool isVersionAtLeast(std::string_view have, std::string_view wanted);

// Back to the start-up values: class 0, touch input, no screen, stage
// 480 x 320, UI scale 1, options 0 (tests).
void resetDeviceValues();

}  // namespace keld
