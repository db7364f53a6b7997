#include "engine/data/GlobalUIVariables.h"

#include "engine/data/Data.h"

#include <atomic>
#include <map>
#include <mutex>

namespace keld {

namespace {

struct Table {
    std::mutex mutex;
    std::map<std::string, std::string, std::less<>> values;
    // values.size(), readable without the lock.
    std::atomic<size_t> count{0};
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
    t.count.store(t.values.size());
}

std::string lookupGlobalUIVariable(std::string_view name, bool returnNameWhenMissing) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.values.find(name);
    if (it != t.values.end()) return it->second;
    return returnNameWhenMissing ? std::string(name) : std::string();
}

bool hasGlobalUIVariables() { return table().count.load() != 0; }

void clearGlobalUIVariables() {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    t.values.clear();
    t.count.store(0);
}

}  // namespace keld
