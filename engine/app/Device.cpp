#include "engine/app/Device.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

#include "engine/core/object/GlobalEvents.h"
#include "engine/core/string/Strings.h"
#include "engine/files/ResourceVariants.h"

namespace keld {

namespace {

constexpr std::pair<int, int> kUnknownModel{999, 256};

std::atomic<Device*> installedDevice{nullptr};
std::atomic<int> deviceClassValue{0};
std::atomic<int> inputModeValue{1};

struct ScreenValues {
    float screenScale = -1.0f;
    float screenWidth = 0.0f;
    float screenHeight = 0.0f;
    float stageWidth = 480.0f;
    float stageHeight = 320.0f;
    float uiScale = 1.0f;
    std::array<int, kGlobalOptionCount> options{};
    uint32_t optionFlags = 0;
};

ScreenValues& values() {
    static ScreenValues* v = new ScreenValues();
    return *v;
}

void switchInput(int mode) {
    if (inputModeValue.exchange(mode) == mode) return;
    GlobalEvents::dispatchEvent(GlobalEvents::INPUT_DEVICE_CHANGED);
}

// The dot-separated numbers of a version text; a part without digits is 0.
std::vector<long> versionNumbers(std::string_view text) {
    std::vector<long> numbers;
    size_t start = 0;
    while (start <= text.size() && numbers.size() < 16) {
        size_t dot = text.find('.', start);
        std::string_view part = text.substr(start, dot == std::string_view::npos ? text.npos : dot - start);
        long value = 0;
        for (char c : part) {
            if (c < '0' || c > '9') break;
            value = std::min(value * 10 + (c - '0'), 1'000'000'000L);
        }
        numbers.push_back(value);
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return numbers;
}

}  // namespace

const std::array<std::pair<int, int>, Device::kModelCount> Device::modelTable{{
    kUnknownModel, {1, 256},  {1, 256},  {1, 256},    {1, 512},  {1, 256},  {1, 256},    {1, 256},
    {1, 256},      {1, 256},  {2, 512},  {2, 512},    {2, 512},  {2, 1024}, {3, 1024},   {2, 512},
    {3, 1024},     kUnknownModel,        kUnknownModel,          {4, 1024}, {4, 1024},   {5, 1024},
    {6, 2048},     {5, 1024}, {5, 2048}, {7, 4096},   {7, 2048}, {6, 2048}, {8, 2048},   kUnknownModel,
    {9, 2048},     {7, 2048}, {8, 4096}, {9, 4096},   {9, 3072}, {7, 2048}, {10, 2048},  {11, 2048},
    {12, 4096},    {13, 6144}, {14, 6144}, {12, 4096}, {13, 4096}, {14, 4096},
}};

Device::Device() = default;

Device::~Device() {
    Device* self = this;
    installedDevice.compare_exchange_strong(self, nullptr);
}

Device* Device::instance() { return installedDevice.load(); }
void Device::setInstance(Device* device) { installedDevice.store(device); }

std::vector<int> Device::getAvailableLanguages() const {
    std::vector<int> languages;
    for (int i = 0; i < 12; ++i) {
        if (isLanguageSupported(i)) languages.push_back(i);
    }
    return languages;
}

namespace {

struct MachineRow {
    const char* prefix;
    int id;
    // Names that give `exactId` instead; "" ends the list.
    std::array<const char*, 3> exact;
    int exactId;
};

// Tested in order; the first family that matches decides.
constexpr MachineRow kMachineRows[] = {
    {"iPhone2", 3, {}, 0},          {"iPhone3", 4, {}, 0},           {"iPhone4", 12, {}, 0},
    {"iPhone5", 14, {}, 0},         {"iPhone6", 19, {}, 0},          {"iPhone7", 21, {}, 0},
    {"iPhone8", 22, {}, 0},         {"iPhone9", 26, {}, 0},          {"iPhone10", 28, {}, 0},
    {"iPhone11", 30, {}, 0},        {"iPhone12", 36, {}, 0},         {"iPhone13", 37, {}, 0},
    {"iPhone14", 38, {}, 0},        {"iPhone15", 39, {}, 0},         {"iPhone16", 40, {}, 0},
    {"iPod1", 5, {}, 0},            {"iPod2", 6, {}, 0},             {"iPod3", 7, {}, 0},
    {"iPod4", 8, {}, 0},            {"iPod5", 15, {}, 0},            {"iPod7", 23, {}, 0},
    {"iPod9", 35, {}, 0},           {"iPad1", 9, {}, 0},             {"iPad2", 11, {}, 0},
    {"iPad3", 13, {"iPad3,4", "iPad3,5", "iPad3,6"}, 16},            {"iPad4", 20, {}, 0},
    {"iPad5", 24, {}, 0},           {"iPad6", 25, {"iPad6,11", "iPad6,12"}, 27},
    {"iPad7", 32, {"iPad7,5", "iPad7,6"}, 31},                       {"iPad8", 33, {}, 0},
    {"iPad11", 34, {}, 0},          {"iPad12", 41, {}, 0},           {"iPad13", 42, {}, 0},
    {"iPad14", 43, {}, 0},
};

bool inFamily(std::string_view machine, std::string_view prefix) {
    return machine.substr(0, prefix.size()) == prefix && (machine.size() == prefix.size() || machine[prefix.size()] == ',');
}

}  // namespace

int machineModelId(std::string_view machine) {
    if (machine == "iPhone1,1") return 1;
    if (machine == "iPhone1,2") return 2;
    for (const MachineRow& row : kMachineRows) {
        if (!inFamily(machine, row.prefix)) continue;
        for (const char* exact : row.exact) {
            if (exact && machine == exact) return row.exactId;
        }
        return row.id;
    }
    if (machine == "i386" || machine == "x86_64") return 10;
    return 0;
}

void Device::setModel(int id) {
    if (id < 0 || id >= kModelCount) id = 0;
    modelId = id;
    gpuPower = modelTable[id].first;
    ramMB = modelTable[id].second;
}

std::string Device::debugReport() const {
    std::string report = formatString(
        "OS: %s, version %s\n%sRAM: %d\nGPU Power: %d\nGraphics Api and version: %d, %d\nOpenGL 3 or higher: %d\n"
        "Texture Type: %s\nVendor: %s\nRenderer: %s\nMachine Type: %d\nTablet: %d\nMisc: %s\n"
        "assembly optimizations: %s\n",
        osName.c_str(), osVersion.c_str(), deviceName.empty() ? "" : ("Device: " + deviceName + "\n").c_str(), ramMB,
        gpuPower, graphicsApi, graphicsApiVersion, graphicsApiVersion >= 30 ? 1 : 0, textureFormat.c_str(),
        gpuVendor.c_str(), gpuRenderer.c_str(), modelId, isTablet ? 1 : 0, "", "none");
    report += "\n";
    report += formatString("app name: %s\napp id: %s\napp version: %s\napp languages: %s\n", appName.c_str(),
                           appId.c_str(), appVersion.c_str(), appLanguages.c_str());
    report += "\n";
    report += formatString("Saves path: %s\n", savesPath.c_str());
    return report;
}

bool Device::playHaptic(int kind) {
    if (kind != 0 && kind != 1 && (kind < 4 || kind > 6)) return false;
    if (!hasHapticsOs || !hapticsEnabled) return false;
    return playHapticFeedback(kind);
}

int Device::deviceClass() { return deviceClassValue.load(); }
void Device::setDeviceClass(int value) { deviceClassValue.store(value); }
int Device::inputMode() { return inputModeValue.load(); }
void Device::switchToPointerInput() { switchInput(0); }
void Device::switchToTouchInput() { switchInput(1); }
void Device::switchToGamePadInput() { switchInput(2); }
void Device::switchToDefaultInput() { switchInput(deviceClass() == 2 ? 0 : 1); }
float Device::screenScale() { return values().screenScale; }

void setDeviceScreenSize(int pixelWidth, int pixelHeight, bool landscape) {
    if (pixelWidth <= 0 || pixelHeight <= 0) return;
    ScreenValues& v = values();
    const float w = static_cast<float>(pixelWidth);
    const float h = static_cast<float>(pixelHeight);
    const float aspect = w / h;
    float scale;
    if (landscape) scale = aspect >= 1.5f ? h / 320.0f : w / 480.0f;
    else scale = aspect >= 0.6666667f ? h / 480.0f : w / 320.0f;
    v.screenScale = scale;
    v.screenWidth = w;
    v.screenHeight = h;
    v.stageWidth = w / scale;
    v.stageHeight = h / scale;
}

float screenWidth() { return values().screenWidth; }
float screenHeight() { return values().screenHeight; }
float stageWidth() { return values().stageWidth; }
float stageHeight() { return values().stageHeight; }
void setStageSize(float width, float height) {
    values().stageWidth = width;
    values().stageHeight = height;
}
float uiScale() { return values().uiScale; }
void setUiScale(float scale) { values().uiScale = scale; }

void setGlobalOption(int index, int value) {
    if (index < 0 || index >= kGlobalOptionCount) return;
    ScreenValues& v = values();
    v.options[index] = value;
    if (index <= 5) {
        if (value != 0) v.optionFlags |= 1u << index;
        else v.optionFlags &= ~(1u << index);
    }
    if (index <= 2) File::applyVariantOption(index, value != 0);
    else if (index <= 4) File::applyVariantOption(index, (value & 1) != 0);
}

int getGlobalOption(int index) {
    if (index < 0 || index >= kGlobalOptionCount) return 0;
    return values().options[index];
}

uint32_t globalOptionFlags() { return values().optionFlags; }

bool isVersionAtLeast(std::string_view have, std::string_view wanted) {
    std::vector<long> a = versionNumbers(have);
    std::vector<long> b = versionNumbers(wanted);
    const size_t n = std::max(a.size(), b.size());
    a.resize(n, 0);
    b.resize(n, 0);
    for (size_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) return a[i] > b[i];
    }
    return true;
}

bool isOSVersionAtLeast(std::string_view version) {
    Device* device = Device::instance();
    return isVersionAtLeast(device ? std::string_view(device->osVersion) : std::string_view(), version);
}

void resetDeviceValues() {
    deviceClassValue.store(0);
    inputModeValue.store(1);
    values() = ScreenValues();
}

}  // namespace keld
