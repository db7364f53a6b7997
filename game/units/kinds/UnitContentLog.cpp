// The recipes' content names and misses, process-wide.
#include "game/units/kinds/UnitContentLog.h"

#include "engine/core/os/Log.h"

namespace keld {

namespace {

struct UnitContentState {
    int32_t missCount = 0;
    std::set<std::string> misses;
    UnitContentLog::Manifest manifest;
};

UnitContentState& unitContentState() {
    static auto* state = new UnitContentState;
    return *state;
}

}  // namespace

const char* UnitContentLog::kindName(Kind kind) {
    switch (kind) {
        case Kind::Model: return "model";
        case Kind::Point: return "point";
        case Kind::SubMesh: return "sub-mesh";
        case Kind::Variant: return "variant";
        case Kind::Animation: return "animation";
        case Kind::Sound: return "sound";
    }
    return "?";
}

void UnitContentLog::used(Kind kind, std::string_view where, std::string_view name) {
    unitContentState().manifest[kind][std::string(where)].insert(std::string(name));
}

void UnitContentLog::missed(Kind kind, std::string_view where, std::string_view name) {
    UnitContentState& s = unitContentState();
    ++s.missCount;
    std::string key = std::string(kindName(kind)) + " " + std::string(where) + " " + std::string(name);
    if (s.misses.insert(key).second) {
        logMessage("Unit content: no %s \"%.*s\" in \"%.*s\"", kindName(kind), int(name.size()), name.data(),
                   int(where.size()), where.data());
    }
}

int32_t UnitContentLog::missCount() { return unitContentState().missCount; }

const std::set<std::string>& UnitContentLog::misses() { return unitContentState().misses; }

const UnitContentLog::Manifest& UnitContentLog::manifest() { return unitContentState().manifest; }

void UnitContentLog::reset() {
    UnitContentState& s = unitContentState();
    s.missCount = 0;
    s.misses.clear();
    s.manifest.clear();
}

}  // namespace keld
