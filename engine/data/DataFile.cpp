#include "engine/data/DataFile.h"

#include "engine/core/os/Log.h"
#include "engine/data/Data.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

namespace keld {

std::string_view platformKey() {
#if defined(__APPLE__)
    return "plat_ios";
#else
    return "plat_linux";
#endif
}

namespace {

struct DataFiles {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<Data>, std::less<>> cache;
    std::string currentName;
    const Data* current = nullptr;
    // Written under the lock; read without it (layout values ask for it
    // often).
    std::atomic<int> version{0};
};

DataFiles& files() {
    static DataFiles* f = new DataFiles();
    return *f;
}

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

namespace {
std::string dataFileName(std::string_view name) {
    std::string fileName(name.empty() ? kDefaultDataFileName : name);
    if (!endsWith(fileName, ".keld")) fileName += ".keld";
    return fileName;
}
}  // namespace

const Data* loadDataFile(std::string_view name) {
    const std::string fileName = dataFileName(name);
    DataFiles& f = files();
    std::lock_guard lock(f.mutex);
    f.currentName = fileName;
    auto it = f.cache.find(fileName);
    if (it == f.cache.end()) {
        auto tree = std::make_unique<Data>();
        if (!tree->loadMarkupFile(fileName, 0)) {
            KELD_LOG_ERROR("cannot load data file %s", fileName.c_str());
            f.current = nullptr;
            f.version = 0;
            return nullptr;
        }
        it = f.cache.emplace(fileName, std::move(tree)).first;
    }
    f.current = it->second.get();
    f.version = f.current->child("version").intValue();
    return f.current;
}

bool installDataFile(std::string_view name, std::string_view markup) {
    auto tree = std::make_unique<Data>();
    if (!tree->parseMarkup(markup)) return false;
    DataFiles& f = files();
    std::lock_guard lock(f.mutex);
    auto& slot = f.cache[dataFileName(name)];
    if (slot && slot.get() == f.current) {
        f.current = tree.get();
        f.version = tree->child("version").intValue();
    }
    slot = std::move(tree);
    return true;
}

void clearDataFiles() {
    DataFiles& f = files();
    std::lock_guard lock(f.mutex);
    f.cache.clear();
    f.currentName.clear();
    f.current = nullptr;
    f.version = 0;
}

const Data* currentDataFile() {
    DataFiles& f = files();
    std::lock_guard lock(f.mutex);
    return f.current;
}

std::string currentDataFileName() {
    DataFiles& f = files();
    std::lock_guard lock(f.mutex);
    return f.currentName;
}

int currentDataFileVersion() { return files().version.load(); }

ScopedDataFile::ScopedDataFile() {
    DataFiles& f = files();
    std::lock_guard lock(f.mutex);
    name_ = f.currentName;
    file_ = f.current;
    version_ = f.version;
}

ScopedDataFile::ScopedDataFile(std::string_view name) : ScopedDataFile() {
    loadDataFile(name);
}

ScopedDataFile::~ScopedDataFile() {
    DataFiles& f = files();
    std::lock_guard lock(f.mutex);
    f.currentName = name_;
    f.current = file_;
    f.version = version_;
}

namespace {

// The element of a repeated list whose "name" child has the text.
const Data* findNamedElement(const Data* list, std::string_view name) {
    if (!list) return nullptr;
    int n = list->count();
    for (int k = 0; k < n; ++k) {
        const Data& e = list->element(k);
        const std::string* text = e.findText("name");
        if (text && *text == name) return &e;
    }
    return nullptr;
}

}  // namespace

const Data* findDataFileScene(std::string_view sceneName) {
    const Data* file = currentDataFile();
    return file ? findNamedElement(file->find("scenes"), sceneName) : nullptr;
}

const Data* findDataFileSceneAlt(std::string_view sceneName) {
    return findDataFileScene(sceneName);
}

const Data* findDataFileObject(const Data* scene, std::string_view objectName) {
    return scene ? findNamedElement(scene->find("objects"), objectName) : nullptr;
}

std::vector<const Data*> findSceneObjectsByKey(const Data* scene, std::string_view key, std::string_view value) {
    std::vector<const Data*> found;
    const Data* objects = scene ? scene->find("objects") : nullptr;
    if (!objects) return found;
    int n = objects->count();
    for (int k = 0; k < n; ++k) {
        const Data& e = objects->element(k);
        const std::string* text = e.findText(key);
        if (text && *text == value) found.push_back(&e);
    }
    return found;
}

bool isEnabledOnPlatform(const Data& definition) {
    const Data* flag = definition.find(platformKey());
    return !flag || flag->intValue() != 0;
}

}  // namespace keld
