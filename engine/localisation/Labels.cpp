#include "engine/localisation/Labels.h"

#include "engine/core/string/Strings.h"
#include "engine/core/string/TextParse.h"
#include "engine/localisation/GroupLabels.h"
#include "engine/localisation/BuiltInLabels.h"
#include "engine/localisation/InputTokens.h"
#include "engine/localisation/Languages.h"
#include "engine/localisation/LocalisationHooks.h"
#include "engine/localisation/LocalisationState.h"

#include <cstdio>

namespace keld {

namespace {

// Store growth step.
constexpr int storeBlock = 1000;

// Reused by every lookup on the thread: no allocation per call.
FormattedArguments& argumentBuffers() {
    thread_local FormattedArguments buffers;
    return buffers;
}

std::string& scratchText() {
    thread_local std::string text;
    return text;
}

// The record to show for an id, or null when the id holds no text.
const LabelRecord* recordToShow(int id) {
    LocalisationState& state = localisationState();
    if (id < 0 || id >= maxLabelId || size_t(id) >= state.store.size()) return nullptr;
    const LabelRecord& record = selectLabelVariant(state.store[size_t(id)]);
    return record.key.empty() ? nullptr : &record;
}

void lookUpInto(std::string& out, int id, va_list arguments) {
    out.clear();
    const LabelRecord* record = recordToShow(id);
    if (!record) {
        out = "?";
        return;
    }
    formatLabelRecord(*record, arguments, out);
}

}  // namespace

LocalisationState& localisationState() {
    static LocalisationState* state = new LocalisationState();
    return *state;
}

int defaultInputDeviceKind() {
    LocalisationState& state = localisationState();
    if (state.defaultKind < 0) state.defaultKind = localisationHooks().defaultInputDevice();
    return state.defaultKind;
}

std::string_view inputDeviceKeyPrefix(int variant) {
    switch (variant) {
    case INPUT_DEVICE_TOUCH: return "input_device_touch:";
    case INPUT_DEVICE_GAMEPAD: return "input_device_gamepad:";
    case INPUT_DEVICE_COMPUTER: return "input_device_computer:";
    case INPUT_DEVICE_VR: return "input_device_vr:";
    case INPUT_DEVICE_NOT_TOUCH: return "input_device_not_touch:";
    default: return {};
    }
}

std::string makeLabelKey(int variant, std::string_view key) {
    std::string normalised = normalizeLabelKey(key);
    if (variant == defaultInputDeviceKind()) return normalised;
    std::string_view prefix = inputDeviceKeyPrefix(variant);
    return prefix.empty() ? normalised : std::string(prefix) + normalised;
}

void fillLabelRecord(LabelRecord& record, std::string key, const char* text) {
    // A record first registered after the freeze still needs its specifiers,
    // or its pieces and arguments would not line up.
    bool parse = !localisationState().specifiersFrozen || record.key.empty();
    record.key = std::move(key);
    record.text = text ? text : "";
    record.order.clear();
    if (parse) {
        record.specifiers.clear();
        record.icons.clear();
        parseSpecifiers(record.specifiers, nullptr, &record.icons, record.text);
    }
    splitAtSpecifiers(record.pieces, record.text);
}

LabelRecord& variantRecord(LabelRecord& base, int variant) {
    for (LabelVariant& entry : base.variants) {
        if (entry.variant == variant) return entry.record;
    }
    base.variants.push_back(LabelVariant{variant, LabelRecord()});
    return base.variants.back().record;
}

void growLabelStore(int size) {
    LocalisationState& state = localisationState();
    if (size > maxLabelId) size = maxLabelId;
    while (state.store.size() < size_t(size)) state.store.resize(state.store.size() + storeBlock);
}

int labelStoreSize() { return int(localisationState().store.size()); }

LabelRecord* findLabelRecord(int id) {
    LocalisationState& state = localisationState();
    if (id < 0 || size_t(id) >= state.store.size()) return nullptr;
    return &state.store[size_t(id)];
}

void registerLabel(int variant, int id, const char* key, const char* text) {
    LocalisationState& state = localisationState();
    if (state.capturing) {
        if (id == state.capturedId) state.capturedText = text ? text : "";
        return;
    }
    if (id < 0 || id >= maxLabelId) return;
    std::string storedKey = makeLabelKey(variant, key ? key : "");
    growLabelStore(id + 1);
    LabelRecord& base = state.store[size_t(id)];
    bool isBase = variant == INPUT_DEVICE_UNDEFINED || variant == defaultInputDeviceKind();
    fillLabelRecord(isBase ? base : variantRecord(base, variant), std::move(storedKey), text);
}

const LabelRecord& selectLabelVariant(const LabelRecord& record) {
    if (record.variants.empty()) return record;
    LocalisationHooks& hooks = localisationHooks();
    int deviceClass = hooks.deviceClass();
    bool padMode = hooks.inputMode() == 2;
    bool padConnected = hooks.isGamePadConnected(0);
    int preference[3];
    int count = 0;
    auto prefer = [&](std::initializer_list<int> kinds) {
        for (int kind : kinds) preference[count++] = kind;
    };
    if (deviceClass == 2) {
        if (padMode) prefer({INPUT_DEVICE_GAMEPAD, INPUT_DEVICE_COMPUTER, INPUT_DEVICE_NOT_TOUCH});
        else if (padConnected) prefer({INPUT_DEVICE_COMPUTER, INPUT_DEVICE_GAMEPAD, INPUT_DEVICE_NOT_TOUCH});
        else prefer({INPUT_DEVICE_COMPUTER, INPUT_DEVICE_NOT_TOUCH});
    } else {
        if (padConnected) prefer({INPUT_DEVICE_GAMEPAD, INPUT_DEVICE_NOT_TOUCH, INPUT_DEVICE_TOUCH});
        else if (padMode) prefer({INPUT_DEVICE_GAMEPAD, INPUT_DEVICE_TOUCH});
        else prefer({INPUT_DEVICE_TOUCH});
    }
    int defaultKind = defaultInputDeviceKind();
    for (int i = 0; i < count; ++i) {
        if (preference[i] == defaultKind) return record;
        for (const LabelVariant& entry : record.variants) {
            if (entry.variant == preference[i]) return entry.record;
        }
    }
    return record;
}

void formatLabelRecord(const LabelRecord& record, va_list arguments, std::string& out) {
    FormattedArguments& formatted = argumentBuffers();
    formatLabelArguments(arguments, record.specifiers, formatted);
    int n = int(record.specifiers.size());
    assembleLabelText(formatted, n, record.pieces, record.order, localisationState().currentLanguage != 0, out);
    expandInputTokensInPlace(out);
}

std::string getLabelV(int id, va_list arguments) {
    std::string& scratch = scratchText();
    lookUpInto(scratch, id, arguments);
    return scratch;
}

std::string getLabel(int id, ...) {
    va_list arguments;
    va_start(arguments, id);
    std::string text = getLabelV(id, arguments);
    va_end(arguments);
    return text;
}

void getLabelIntoV(std::string& out, int id, va_list arguments) { lookUpInto(out, id, arguments); }

void getLabelInto(std::string& out, int id, ...) {
    va_list arguments;
    va_start(arguments, id);
    lookUpInto(out, id, arguments);
    va_end(arguments);
}

std::string captureDefaultText(int id, int group, int item, int slot, va_list arguments) {
    LocalisationState& state = localisationState();
    state.capturedText.clear();
    state.capturing = true;
    state.capturedId = id;
    state.capturedGroup = group;
    state.capturedItem = item;
    state.capturedSlot = slot;
    registerBuiltInLabels();
    if (state.text) state.text->registerLabels();
    char buffer[labelArgumentBufferSize];
    int written;
    {
        ScopedClassicLocale classic;
        written = std::vsnprintf(buffer, sizeof buffer, state.capturedText.c_str(), arguments);
    }
    state.capturing = false;
    state.capturedId = state.capturedGroup = state.capturedItem = state.capturedSlot = -1;
    if (written < 0) return std::string();
    return std::string(buffer, size_t(written) < sizeof buffer ? size_t(written) : sizeof buffer - 1);
}

std::string getDefaultLabel(int id, ...) {
    va_list arguments;
    va_start(arguments, id);
    std::string text = captureDefaultText(id, -1, -1, -1, arguments);
    va_end(arguments);
    return text;
}

void showLabelMessage(int id, ...) {
    if (localisationState().store.empty()) return;
    va_list arguments;
    va_start(arguments, id);
    std::string text = getLabelV(id, arguments);
    va_end(arguments);
    if (!text.empty()) localisationHooks().showAlert(text, -1);
}

std::string joinWithSpace(const std::string& a, const std::string& b, const std::string& c) {
    std::string out;
    out.reserve(a.size() + b.size() + c.size() + 1);
    out += a;
    out += c;
    out += ' ';
    out += b;
    return out;
}

std::string LabelRef::text() const {
    if (labelId == -1) return std::string();
    if (item == -1 && slot == -1) return getLabel(labelId);
    if (item == -1 || slot == -1) return std::string();
    switch (argumentCount) {
    case 1: return getGroupLabel(labelId, item, slot, arguments[0]);
    case 2: return getGroupLabel(labelId, item, slot, arguments[0], arguments[1]);
    case 3: return getGroupLabel(labelId, item, slot, arguments[0], arguments[1], arguments[2]);
    default: return getGroupLabel(labelId, item, slot);
    }
}

std::string escapeLabelArgument(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c == '[') c = '(';
        else if (c == ']') c = ')';
    }
    return out;
}

}  // namespace keld
