// The component builder: the build order of a description's entries, the
// template registry, the override store and scene objects of data files.
#include "engine/ui/component/ComponentBuilder.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/os/Log.h"
#include "engine/data/Data.h"
#include "engine/data/DataFile.h"
#include "engine/display/AnimatedValue.h"
#include "engine/ui/component/ChildFactory.h"
#include "engine/ui/component/UIComponent.h"

namespace keld {

namespace {

std::map<std::string, Data, std::less<>>& templateRegistry() {
    static auto* registry = new std::map<std::string, Data, std::less<>>();
    return *registry;
}

Data& overrideStore() {
    static auto* store = new Data();
    return *store;
}

// The override keys by value kind.
constexpr std::string_view kOverrideKeys[] = {"x", "y", "a", "r", "sx", "sy", "w", "h", "otype"};

std::string lowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return out;
}

// "en" 0 switches an entry off.
bool switchedOff(const Data& entry) {
    const Data* en = entry.find("en");
    return en && en->intValue() == 0;
}

// Version 2 documents leave out entries named "…_X"; only the first "_X"
// of a name counts.
bool markedLeftOut(std::string_view name) {
    const size_t at = name.find("_X");
    return at != std::string_view::npos && at + 2 == name.size();
}

// The names of the entries in build order: by name, each after the entries
// its "ref" chain leads to, "self" first. False when "self" is switched off
// for this platform.
bool collectBuildOrder(const Data& description, std::vector<std::string_view>& order) {
    const bool leaveOutMarked = currentDataFileVersion() >= 2;
    std::unordered_set<std::string_view> listed;
    std::unordered_set<std::string_view> visited;
    for (const auto& [name, entry] : description.children()) {
        if (!entry.has("type") || switchedOff(entry)) continue;
        if (name == "self" && !isEnabledOnPlatform(entry)) return false;
        if (leaveOutMarked && markedLeftOut(name)) continue;
        if (listed.insert(name).second) order.push_back(name);
        visited.clear();
        visited.insert(name);
        const Data* current = &entry;
        std::string_view currentName = name;
        while (const std::string* ref = current->findText("ref")) {
            const std::string_view target = *ref;
            if (!visited.insert(target).second) break;
            if (listed.insert(target).second) {
                order.insert(std::find(order.begin(), order.end(), currentName), target);
            }
            current = description.find(target);
            if (!current) break;
            currentName = target;
        }
    }
    auto self = std::find(order.begin(), order.end(), std::string_view("self"));
    if (self != order.end()) std::rotate(order.begin(), self, self + 1);
    return true;
}

// The entry's templates merged in, its own values winning, then the next
// template of each template, until one has none, is unknown or came before.
void mergeTemplates(Data& entry) {
    std::vector<std::string> merged;
    std::string next = entry.child("template").text();
    for (;;) {
        const Data* found = findTemplate(next);
        if (!found || std::find(merged.begin(), merged.end(), next) != merged.end()) break;
        merged.push_back(next);
        entry.merge(*found, false);
        const std::string* further = found->findText("template");
        if (!further) break;
        entry.child("template").setText(*further);
        next = *further;
    }
}

// The root's entry, with the values recorded under the description's name
// (when any are) or under "base" overwriting its own; those are used up.
void applyRootEntry(UIComponent& root, const Data& entry, const Data& description) {
    Data& store = overrideStore();
    if (store.children().empty()) {
        root.setProperties(entry);
        return;
    }
    std::string key = "base";
    if (const std::string* name = description.findText("name"); name && store.has(*name)) key = *name;
    const Data* stored = store.find(key);
    if (!stored) {
        root.setProperties(entry);
        return;
    }
    Data merged(entry);
    merged.merge(*stored, true);
    // Gone before the hook runs: a build it starts must not see them again.
    store.remove(key);
    root.setProperties(merged);
}

void applyChildEntry(DisplayObject& child, const Data& entry, std::string_view name) {
    std::optional<Data> merged;
    if (entry.has("template")) {
        merged.emplace(entry);
        mergeTemplates(*merged);
    }
    Data& store = overrideStore();
    if (const Data* stored = store.find(name)) {
        if (!merged) merged.emplace(entry);
        merged->merge(*stored, true);
        store.remove(name);
    }
    child.setProperties(merged ? *merged : entry);
}

// Scene objects built inside one outermost build.
struct SceneObjectNesting {
    int depth = 0;
    int builds = 0;
    bool limitLogged = false;
};
SceneObjectNesting sceneObjectNesting;

}  // namespace

UIComponent* buildComponent(const Data& description, DisplayObject* parent, UIComponent* target,
                            bool resetOverrides) {
    std::vector<std::string_view> order;
    if (!collectBuildOrder(description, order)) return nullptr;
    UIComponent* root = target;
    std::map<int32_t, std::vector<DisplayObject*>> groups;
    for (const std::string_view name : order) {
        const Data* entry = description.find(name);
        const std::string* typeText = entry ? entry->findText("type") : nullptr;
        if (!typeText) continue;
        const std::string type = lowerAscii(*typeText);
        if (type == "base") {
            if (!root) {
                root = new UIComponent();
                if (parent) parent->addChild(root);
            }
            root->setName(std::string(name));
            applyRootEntry(*root, *entry, description);
            continue;
        }
        if (switchedOff(*entry) || !root) continue;
        DisplayObject* child = createChildOfType(type);
        if (!child) continue;
        root->addChild(child);
        if (child->parent != root) {
            // A root being released takes no children.
            delete child;
            continue;
        }
        child->setName(std::string(name));
        applyChildEntry(*child, *entry, name);
        if (const Data* group = entry->find("ci")) groups[group->intValue()].push_back(child);
    }
    if (root) {
        const std::string* name = description.findText("name");
        root->setName(name ? *name : std::string());
        if (!groups.empty()) root->applyChildOrder(groups);
    }
    if (resetOverrides) clearOverrides();
    return root;
}

std::string registerTemplate(const Data& templateEntry) {
    const std::string* nameText = templateEntry.findText("name");
    std::string name = nameText ? *nameText : std::string();
    Data& stored = templateRegistry()[name];
    stored = templateEntry;
    if (Data* type = stored.find("type")) {
        std::string rewritten = type->text();
        static constexpr std::string_view kPrefix = "uitemplate_";
        for (size_t at = rewritten.find(kPrefix); at != std::string::npos; at = rewritten.find(kPrefix, at)) {
            rewritten.erase(at, kPrefix.size());
        }
        type->setText(lowerAscii(rewritten));
    }
    return name;
}

const Data* findTemplate(std::string_view name) {
    const auto& registry = templateRegistry();
    auto it = registry.find(name);
    return it == registry.end() ? nullptr : &it->second;
}

void clearTemplates() { templateRegistry().clear(); }

void setOverride(int32_t kind, std::string_view value, std::string_view objectName) {
    if (kind < 0 || kind >= int32_t(std::size(kOverrideKeys))) return;
    Data& object = overrideStore().child(objectName.empty() ? std::string_view("base") : objectName);
    object.child(kOverrideKeys[kind]).setText(value);
}

void clearOverrides() { overrideStore().clear(); }

const Data& pendingOverrides() { return overrideStore(); }

UIComponent* buildDataFileObject(std::string_view sceneName, std::string_view objectName, std::string_view fileName,
                                 UIComponent* target) {
    SceneObjectNesting& nesting = sceneObjectNesting;
    if (nesting.depth == 0) {
        nesting.builds = 0;
        nesting.limitLogged = false;
    }
    if (nesting.depth >= kMaxSceneObjectDepth || nesting.builds >= kMaxSceneObjectBuilds) {
        if (!nesting.limitLogged) {
            nesting.limitLogged = true;
            KELD_LOG_ERROR("scene object \"%.*s\" of scene \"%.*s\": scene objects nest deeper than %d or more "
                           "than %d times; not built",
                           int(objectName.size()), objectName.data(), int(sceneName.size()), sceneName.data(),
                           kMaxSceneObjectDepth, kMaxSceneObjectBuilds);
        }
        return nullptr;
    }
    ++nesting.depth;
    ++nesting.builds;
    UIComponent* built = nullptr;
    {
        std::optional<ScopedDataFile> file;
        if (!fileName.empty()) file.emplace(fileName);
        const Data* scene = findDataFileScene(sceneName);
        if (const Data* object = scene ? findDataFileObject(scene, objectName) : nullptr) {
            built = buildComponent(*object, nullptr, target, true);
        }
    }
    --nesting.depth;
    return built;
}

}  // namespace keld
