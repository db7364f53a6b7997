#include "engine/data/GlobalUIVariables.h"

#include "engine/data/Data.h"

#include <map>
#include <mutex>

namespace keld {

namespace {

struct Table {
    std::mutex mutex;
    std::map<std::string, std::string, std::less<>> values;
};

Table& table() {
    static Table* t = new Table();
    return *t;
}

}  // namespace

void setGlobalUIVariables(const Data& entry) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    for (const auto& [name, node] : entry.children()) {
        if (name == "name" || name == "type") continue;
        t.values.insert_or_assign(name, node.text());
    }
}

std::string lookupGlobalUIVariable(std::string_view name, bool returnNameWhenMissing) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.values.find(name);
    if (it != t.values.end()) return it->second;
    return returnNameWhenMissing ? std::string(name) : std::string();
}

}  // namespace keld
