// Label lookups with arbitrary arguments and device state, and token expansion
// of arbitrary text. Input: one byte of device state, then up to three
// arguments separated by zero bytes.
#include "engine/localisation/InputTokens.h"
#include "engine/localisation/Labels.h"
#include "engine/localisation/Languages.h"
#include "engine/localisation/LocalisationHooks.h"
#include "fuzz/FuzzTarget.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

uint8_t deviceState = 0;

void startOnce() {
    static bool started = [] {
        keld::LocalisationHooks& hooks = keld::localisationHooks();
        hooks.deviceClass = [] { return int(deviceState % 3); };
        hooks.inputMode = [] { return int((deviceState / 3) % 3); };
        hooks.isGamePadConnected = [](int) { return (deviceState & 0x40) != 0; };
        hooks.inputActionState = [](std::string_view name) {
            if (name.empty()) return keld::InputActionState::None;
            return name[0] == 'B' ? keld::InputActionState::Bound
                   : name[0] == 'U' ? keld::InputActionState::Unbound
                                    : keld::InputActionState::None;
        };
        keld::initLocalization(nullptr);
        return true;
    }();
    (void)started;
}

}  // namespace

KELD_FUZZ_TARGET(token_expansion)(const uint8_t* data, size_t size) {
    startOnce();
    if (size == 0) return 0;
    deviceState = data[0];
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<std::string> arguments;
    size_t at = 0;
    while (arguments.size() < 3) {
        size_t zero = rest.find('\0', at);
        arguments.push_back(rest.substr(at, zero == std::string::npos ? std::string::npos : zero - at));
        if (zero == std::string::npos) break;
        at = zero + 1;
    }
    while (arguments.size() < 3) arguments.emplace_back();
    const char* a = arguments[0].c_str();
    const char* b = arguments[1].c_str();
    const char* c = arguments[2].c_str();
    keld::getLabel(1343, a, b, c);
    keld::getLabel(1422, a, b);
    keld::getLabel(1422, keld::escapeLabelArgument(a).c_str(), keld::escapeLabelArgument(b).c_str());
    keld::getLabel(1400, a, b);
    keld::getLabel(1119);
    keld::getLabel(561);
    keld::expandInputTokens(rest);
    std::string text;
    keld::getLabelInto(text, 904, a, b);
    return 0;
}
