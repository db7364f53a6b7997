#include "engine/data/SaveFileStorage.h"

#include "engine/core/object/TopLayerForwarders.h"
#include "engine/core/os/Clock.h"
#include "engine/core/os/Log.h"
#include "engine/core/os/WorkQueues.h"
#include "engine/localisation/Labels.h"

namespace keld {

namespace {

constexpr const char* kSaveName = "data.rk";
constexpr const char* kSecondCopyName = "~data.rk";
constexpr const char* kSettingsCopyName = "data.defaults.rk";
constexpr const char* kSecureName = "secure.rk";

std::string saveFolderWithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

SaveFileStorage::SaveFileStorage(std::string folder, SaveFileOps& ops, ModeSource mode, std::string secureFolder)
    : folder_(std::move(folder)), secureFolder_(folder_), ops_(ops), mode_(std::move(mode)) {
    if (!secureFolder.empty() && saveFolderWithSlash(secureFolder) != saveFolderWithSlash(folder_)) moveSecureValues(secureFolder);
}

int SaveFileStorage::mode() const { return mode_ ? mode_() : 0; }

std::string SaveFileStorage::pathOf(std::string_view name) const {
    std::string path = folder_;
    if (!path.empty() && path.back() != '/') path += '/';
    path += name;
    return path;
}

bool SaveFileStorage::isStorageFileName(std::string_view name) {
    const std::string_view first = name.substr(0, name.find('/'));
    for (const char* kept : {kSaveName, kSecondCopyName, kSettingsCopyName, kSecureName}) {
        if (first.substr(0, std::char_traits<char>::length(kept)) == kept) return true;
    }
    return false;
}

std::string SaveFileStorage::historyName(int index) {
    return std::string(kSaveName) + ".history." + std::to_string(index);
}

bool SaveFileStorage::hasStoredData() {
    const int m = mode();
    if ((m == 2 || m == 3 || m == 4) && ops_.exists(pathOf(kSettingsCopyName))) return true;
    if (ops_.exists(pathOf(kSaveName)) || ops_.exists(pathOf(kSecondCopyName))) return true;
    for (int i = 0; i < kHistoryCount; ++i)
        if (ops_.exists(pathOf(historyName(i)))) return true;
    return false;
}

bool SaveFileStorage::write(std::string_view blob) {
    // An empty save is never the store's: refusing it keeps a kept save
    // from being replaced by nothing.
    if (blob.empty()) {
        KELD_LOG_ERROR("refusing to store an empty save");
        return false;
    }
    switch (mode()) {
        case 1: return true;
        case 2: return writeSettingsCopy(blob);
        case 3:
        case 4: {
            const bool settingsOk = writeSettingsCopy(blob);
            return writeFiles(blob) && settingsOk;
        }
        default: return writeFiles(blob);
    }
}

FileBuffer SaveFileStorage::read() {
    switch (mode()) {
        case 1: return {};
        case 2:
        case 4: return readSettingsCopy();
        case 3: {
            FileBuffer files = readFiles();
            return files.hasBuffer() ? std::move(files) : readSettingsCopy();
        }
        default: return readFiles();
    }
}

bool SaveFileStorage::hasFreeSpace(double bytes) {
    const std::int64_t free = ops_.freeBytes(folder_);
    if (free < 0) return true;
    if (static_cast<float>(free) / 1024.0f >= static_cast<float>(bytes) / 1024.0f) return true;
    KELD_LOG_ERROR("not enough free space for %.0f bytes in %s", bytes, folder_.c_str());
    noticeNoSpace();
    return false;
}

void SaveFileStorage::noticeNoSpace() {
    {
        std::lock_guard<std::mutex> lock(noticeMutex_);
        const double now = processClock().steadySeconds();
        if (noticed_ && now - lastNotice_ < kNoSpaceNoticeSeconds) return;
        noticed_ = true;
        lastNotice_ = now;
    }
    // Saves run on the save thread, and the UI belongs to the game thread:
    // the labels are read and the notice shown there.
    runOnThread(kWorkGameThread, [] {
        showNotification(getLabel(kLabelErrorGeneric) + " " + getLabel(kLabelMegabytes), -1,
                         kNoSpaceNoticeShownSeconds);
    });
}

bool SaveFileStorage::writeFiles(std::string_view blob) {
    if (!hasFreeSpace(2.0 * static_cast<double>(blob.size()))) return false;
    // The second copy first: while data.rk is replaced, ~data.rk already
    // holds the new save whole.
    if (!writeFileAtomically(ops_, folder_, kSecondCopyName, blob.data(), blob.size()) &&
        !writeFileAtomically(ops_, folder_, kSecondCopyName, blob.data(), blob.size())) {
        KELD_LOG_ERROR("could not write %s; the previous save is kept", kSecondCopyName);
        return false;
    }
    if (!writeFileAtomically(ops_, folder_, kSaveName, blob.data(), blob.size())) {
        KELD_LOG_ERROR("could not write %s; the previous save is kept", kSaveName);
        return false;
    }
    const double now = processClock().steadySeconds();
    if (!rotatedThisRun_ || now - lastRotation_ >= kHistoryIntervalSeconds) {
        rotatedThisRun_ = true;
        lastRotation_ = now;
        rotateHistory(blob);
    }
    return true;
}

void SaveFileStorage::rotateHistory(std::string_view blob) {
    ops_.remove(pathOf(historyName(kHistoryCount - 1)));
    for (int i = kHistoryCount - 2; i >= 0; --i) {
        const std::string from = pathOf(historyName(i));
        if (ops_.exists(from) && !ops_.rename(from, pathOf(historyName(i + 1)))) {
            // Going on would move the next backup over this one, and the new
            // one over the first: the turnover stops with every backup kept.
            KELD_LOG_ERROR("could not move backup %s; the backups are not turned over", from.c_str());
            return;
        }
    }
    // Only a save just written whole goes into the backups, never a file
    // that might be damaged.
    if (!writeFileAtomically(ops_, folder_, historyName(0), blob.data(), blob.size()))
        KELD_LOG_ERROR("could not write backup %s", historyName(0).c_str());
}

FileBuffer SaveFileStorage::readValid(const std::string& name) {
    const std::string path = pathOf(name);
    if (!ops_.exists(path)) return {};
    FileBuffer buffer = ops_.readAll(path, kMaxSaveTextBytes);
    std::string why;
    if (!buffer.hasBuffer()) why = "unreadable or longer than " + std::to_string(kMaxSaveTextBytes) + " bytes";
    else if (isValidSave(buffer.view(), &why)) return buffer;
    KELD_LOG_ERROR("ignoring damaged save file %s: %s", path.c_str(), why.c_str());
    return {};
}

FileBuffer SaveFileStorage::readFiles() {
    FileBuffer buffer = readValid(kSaveName);
    if (!buffer.hasBuffer()) buffer = readValid(kSecondCopyName);
    for (int i = 0; !buffer.hasBuffer() && i < kHistoryCount; ++i) buffer = readValid(historyName(i));
    return buffer;
}

bool SaveFileStorage::writeSettingsCopy(std::string_view blob) {
    if (!hasFreeSpace(static_cast<double>(blob.size()))) return false;
    if (writeFileAtomically(ops_, folder_, kSettingsCopyName, blob.data(), blob.size())) return true;
    KELD_LOG_ERROR("could not write %s; the previous copy is kept", kSettingsCopyName);
    return false;
}

FileBuffer SaveFileStorage::readSettingsCopy() { return readValid(kSettingsCopyName); }

void SaveFileStorage::moveSecureValues(const std::string& wantedFolder) {
    const std::string wanted = saveFolderWithSlash(wantedFolder) + kSecureName;
    const std::string here = pathOf(kSecureName);
    if (ops_.exists(wanted) || !ops_.exists(here)) {
        secureFolder_ = wantedFolder;
        return;
    }
    FileBuffer buffer = ops_.readAll(here, kMaxSaveTextBytes);
    if (!buffer.hasBuffer() ||
        !writeFileAtomically(ops_, wantedFolder, kSecureName, buffer.data(), buffer.size(), 0600)) {
        KELD_LOG_ERROR("could not move the secure values to %s; they stay in %s", wantedFolder.c_str(),
                       folder_.c_str());
        return;
    }
    // Removed only once the copy is whole; should the removal fail, the copy
    // in the secure folder is the one read from now on.
    if (!ops_.remove(here)) KELD_LOG_ERROR("could not remove %s after moving it", here.c_str());
    secureFolder_ = wantedFolder;
}

void SaveFileStorage::loadSecureValues() {
    if (secureLoaded_) return;
    secureLoaded_ = true;
    const std::string path = saveFolderWithSlash(secureFolder_) + kSecureName;
    if (!ops_.exists(path)) return;
    FileBuffer buffer = ops_.readAll(path, kMaxSaveTextBytes);
    std::string why = "unreadable";
    if (!buffer.hasBuffer() || !decodeSave(buffer.view(), secure_, &why))
        KELD_LOG_ERROR("ignoring damaged secure values in %s: %s", path.c_str(), why.c_str());
}

void SaveFileStorage::storeSecureValues() {
    const std::string text = encodeSave(secure_, false);
    if (text.empty() || !writeFileAtomically(ops_, secureFolder_, kSecureName, text.data(), text.size(), 0600))
        KELD_LOG_ERROR("could not store secure values");
}

void SaveFileStorage::setSecureValue(const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(secureMutex_);
    loadSecureValues();
    secure_[key] = value;
    storeSecureValues();
}

void SaveFileStorage::getSecureValue(const std::string& key, std::string& value) {
    std::lock_guard<std::mutex> lock(secureMutex_);
    loadSecureValues();
    const auto it = secure_.find(key);
    if (it == secure_.end()) value.clear();
    else value = it->second;
}

void SaveFileStorage::deleteSecureValue(const std::string& key) {
    std::lock_guard<std::mutex> lock(secureMutex_);
    loadSecureValues();
    if (secure_.erase(key) > 0) storeSecureValues();
}

}  // namespace keld
