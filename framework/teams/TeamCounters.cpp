#include "framework/teams/TeamCounters.h"

#include <map>
#include <string>

namespace keld {

namespace {

using Counters = std::map<int32_t, std::map<std::string, float, std::less<>>>;

Counters& counters() {
    static auto* c = new Counters;  // never destroyed
    return *c;
}

}  // namespace

void addTeamCounter(int32_t owner, std::string_view name, float amount) {
    auto& named = counters()[owner];
    auto it = named.find(name);
    if (it == named.end()) {
        named.emplace(std::string(name), amount);
    } else {
        it->second += amount;
    }
}

float getTeamCounter(int32_t owner, std::string_view name) {
    const Counters& all = counters();
    auto o = all.find(owner);
    if (o == all.end()) return 0.0f;
    auto it = o->second.find(name);
    return it == o->second.end() ? 0.0f : it->second;
}

void clearTeamCounters() { counters().clear(); }

int32_t teamCounterOwnerCount() { return static_cast<int32_t>(counters().size()); }

}  // namespace keld
