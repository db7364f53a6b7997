#pragma once
// The device on Linux: a computer (class 2), memory from the system, the
// kernel version as the OS version, the language from the locale and a random
// install id.

#include <cstdint>
#include <vector>

#include "engine/app/Device.h"

namespace keld::linux_platform {

class LinuxDevice : public Device {
public:
    // Reads the system facts; `documentsFolder` keeps the install id.
    explicit LinuxDevice(const std::string& documentsFolder);

    int preferredLanguage() const override;

    // SDL's screen saver off while false, on the main thread.
    void setIdleTimerEnabled(bool enabled) override;
    // Also shown in the window's title ("Skarnveld (3)"), on the main thread.
    void setBadgeNumber(int number) override;
    // SDL's clipboard, on the main thread (there is no share sheet either).
    void copyToPasteboard(const std::string& text) override;

    // The model, GPU power and memory of a machine named in the setting
    // "deviceMachine"; "" or an unknown name keeps model 0 with this
    // computer's memory (the host's own machine name is never read: every
    // computer would pass for the simulator).
    void applyMachine(const std::string& machine);

    // The window whose title shows the badge; 0 for none (main thread).
    static void setWindowId(uint32_t id);
    // "Skarnveld", with " (n)" when n > 0.
    static std::string windowTitle(int badge);

protected:
    // Rumbles the first SDL pad that can (see rumbleForKind).
    bool playHapticFeedback(int kind) override;

public:

    // The language index of a locale text ("de_DE.UTF-8", "pt_BR", "C");
    // English for "C", "POSIX" and anything unknown.
    static int languageOfLocale(const std::string& locale);
    // LC_ALL, else LC_MESSAGES, else LANG; "" when none is set.
    static std::string environmentLocale();
};

// Installs the device and points the localisation's device questions at it
// and at the application frame; null uninstalls and restores the defaults.
void installDevice(LinuxDevice* device);

// The boot-up object's graphics interface codes, most preferred first
// (OpenGL ES alone without a boot-up object).
std::vector<int> bootUpGraphicsApiOrder();

}  // namespace keld::linux_platform
