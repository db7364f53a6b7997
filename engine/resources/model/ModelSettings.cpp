#include "engine/resources/model/ModelSettings.h"

#include <map>

namespace keld {

namespace {

// Never destroyed: entries are handed out by reference and may be read by
// other objects torn down at exit.
std::map<std::string, ModelSettings, std::less<>>& settingsTable() {
    static auto* table = new std::map<std::string, ModelSettings, std::less<>>();
    return *table;
}

}  // namespace

ModelSettings& getModelSettings(std::string_view name) {
    auto& table = settingsTable();
    auto found = table.find(name);
    if (found != table.end()) return found->second;
    ModelSettings fresh;
    fresh.name = std::string(name);
    return table.emplace(fresh.name, std::move(fresh)).first->second;
}

}  // namespace keld
