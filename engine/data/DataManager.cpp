#include "engine/data/DataManager.h"

#include "engine/core/os/Log.h"
#include "engine/data/SaveFileStorage.h"
#include "engine/files/FileLocations.h"

namespace keld::DataManager {

SaveStore& store() {
    static SaveStore* instance = new SaveStore;
    return *instance;
}

bool installFileStorage(const std::string& documentsFolder, const std::string& secureFolder) {
    const std::string folder = documentsFolder.empty() ? File::documentsDirectory() : documentsFolder;
    if (folder.empty()) {
        KELD_LOG_ERROR("no documents folder for the save files");
        return false;
    }
    store().setDocumentsFolder(folder);
    store().setIO(
        std::make_unique<SaveFileStorage>(folder, posixSaveFileOps(), [] { return store().storageMode(); }, secureFolder));
    store().loadStored();
    return true;
}

void setIO(std::unique_ptr<IDataManagerIO> io) { store().setIO(std::move(io)); }
void resetIO() { store().resetIO(); }
int storageMode() { return store().storageMode(); }
void setStorageMode(int mode) { store().setStorageMode(mode); }
void setBackgroundSave(bool on) { store().setBackgroundSave(on); }
void setCompression(bool on) { store().setCompression(on); }
void setSection(std::string section) { store().setSection(std::move(section)); }
std::string currentSection() { return store().currentSection(); }
bool setValue(std::string_view key, std::string_view value, std::string_view section) {
    return store().setValue(key, value, section);
}
bool setInt(std::string_view key, int value, std::string_view section) { return store().setInt(key, value, section); }
bool setBool(std::string_view key, bool value, std::string_view section) {
    return store().setBool(key, value, section);
}
bool setDouble(std::string_view key, std::string_view section, double value) {
    return store().setDouble(key, section, value);
}
std::string getValue(std::string_view key, std::string_view section) { return store().getValue(key, section); }
int getInt(std::string_view key, std::string_view section) { return store().getInt(key, section); }
bool getBool(std::string_view key, std::string_view section) { return store().getBool(key, section); }
double getDouble(std::string_view key, std::string_view section) { return store().getDouble(key, section); }
void readInt(std::string_view key, int* value, std::string_view section) { store().readInt(key, value, section); }
void readString(std::string_view key, std::string& value, std::string_view section) {
    store().readString(key, value, section);
}
void readDouble(std::string_view key, double& value, std::string_view section) {
    store().readDouble(key, value, section);
}
std::vector<std::string> getKeys(std::string_view section, std::string_view prefix) {
    return store().getKeys(section, prefix);
}
void eraseSection(std::string_view key, bool allMatching) { store().eraseSection(key, allMatching); }
void eraseAll() { store().eraseAll(); }
void beginBatch() { store().beginBatch(); }
void endBatch() { store().endBatch(); }
void endBatchWithoutSave() { store().endBatchWithoutSave(); }
bool save() { return store().save(); }
FileBuffer load() { return store().load(); }
bool loadFromBuffer(const void* bytes, std::size_t length, bool saveFirst) {
    return store().loadFromBuffer(bytes, length, saveFirst);
}
bool loadStored() { return store().loadStored(); }
bool isLoaded() { return store().isLoaded(); }
bool waitForSave() { return store().waitForSave(); }
bool hasUnsavedChanges() { return store().hasUnsavedChanges(); }
bool onSuspend() { return store().onSuspend(); }
void onResume() { store().onResume(); }
bool onQuit() { return store().onQuit(); }
bool writeFile(std::string_view name, const void* bytes, std::size_t length, bool syncToCloud, bool failSilently) {
    return store().writeFile(name, bytes, length, syncToCloud, failSilently);
}
bool eraseFile(std::string_view name, bool alsoFromCloud) { return store().eraseFile(name, alsoFromCloud); }
void setSecureInt(std::string_view key, int value) { store().setSecureInt(key, value); }
int getSecureInt(std::string_view key) { return store().getSecureInt(key); }
bool checkFirstSession() { return store().checkFirstSession(); }
void markNoAdsPurchased() { store().markNoAdsPurchased(); }
bool isNoAdsPurchased() { return store().isNoAdsPurchased(); }

}  // namespace keld::DataManager
