#pragma once
// The process-wide save store (SaveStore.h) as the engine calls it:
// DataManager::setValue("gold", "12", "Keld.Player.bob") and so on. Every
// function takes the store's lock; see SaveStore for the rules.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/string/FileBuffer.h"
#include "engine/data/DataManagerIO.h"
#include "engine/data/SaveStore.h"

namespace keld::DataManager {

// The store, created on first use and never destroyed.
SaveStore& store();

// Sets the store up on this machine: the documents folder (empty: the file
// layer's documents directory) for writeFile and eraseFile, and the file
// storage there (SaveFileStorage.h), which follows the store's storage mode;
// then reads the save kept there into the store (loadStored). The secure
// values go to `secureFolder` (empty: the documents folder). False when
// there is no folder.
bool installFileStorage(const std::string& documentsFolder = {}, const std::string& secureFolder = {});

void setIO(std::unique_ptr<IDataManagerIO> io);
void resetIO();
int storageMode();
void setStorageMode(int mode);
void setBackgroundSave(bool on);
void setCompression(bool on);

void setSection(std::string section);
std::string currentSection();

bool setValue(std::string_view key, std::string_view value, std::string_view section = {});
bool setInt(std::string_view key, int value, std::string_view section = {});
bool setBool(std::string_view key, bool value, std::string_view section = {});
bool setDouble(std::string_view key, std::string_view section, double value);
std::string getValue(std::string_view key, std::string_view section = {});
int getInt(std::string_view key, std::string_view section = {});
bool getBool(std::string_view key, std::string_view section = {});
double getDouble(std::string_view key, std::string_view section = {});
void readInt(std::string_view key, int* value, std::string_view section = {});
void readString(std::string_view key, std::string& value, std::string_view section = {});
void readDouble(std::string_view key, double& value, std::string_view section = {});
std::vector<std::string> getKeys(std::string_view section, std::string_view prefix = {});
void eraseSection(std::string_view key, bool allMatching);
void eraseAll();

void beginBatch();
void endBatch();
void endBatchWithoutSave();

bool save();
FileBuffer load();
bool loadFromBuffer(const void* bytes, std::size_t length, bool saveFirst);
bool loadStored();
bool isLoaded();
bool waitForSave();
bool hasUnsavedChanges();

bool onSuspend();
void onResume();
bool onQuit();

bool writeFile(std::string_view name, const void* bytes, std::size_t length, bool syncToCloud, bool failSilently);
bool eraseFile(std::string_view name, bool alsoFromCloud);

void setSecureInt(std::string_view key, int value);
int getSecureInt(std::string_view key);

bool checkFirstSession();
void markNoAdsPurchased();
bool isNoAdsPurchased();

}  // namespace keld::DataManager
