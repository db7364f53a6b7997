#include "engine/data/SaveStore.h"

#include "engine/data/SaveCloudHook.h"

#include "engine/data/SaveFileStorage.h"

#include <algorithm>
#include <charconv>

#include "engine/core/os/Clock.h"
#include "engine/core/os/Log.h"
#include "engine/core/string/Strings.h"
#include "engine/core/string/TextParse.h"
#include "engine/core/os/Thread.h"

namespace keld {

namespace {

constexpr std::string_view kSeparator = "::";
// Waits for the save thread are bounded; a storage that hangs longer is logged.
constexpr double kSaveWaitSeconds = 30.0;

bool isSafeName(std::string_view section, std::string_view key) {
    return section.find(kSeparator) == std::string_view::npos && (section.empty() || section.back() != ':') &&
           key.find(kSeparator) == std::string_view::npos && (key.empty() || key.front() != ':');
}

bool readsAsTrue(std::string_view text) {
    return toLowerCase(text) == "true" || toDouble(text) != 0.0;
}

}  // namespace

SaveStore::SaveStore() = default;

// The thread uses this object: the destructor waits as long as it takes.
SaveStore::~SaveStore() { stopThread(-1.0); }

IDataManagerIO& SaveStore::io() { return ownedIO_ ? *ownedIO_ : defaultIO_; }

void SaveStore::setIO(std::unique_ptr<IDataManagerIO> io) {
    {
        std::lock_guard<std::mutex> lock(ioMutex_);
        ownedIO_ = std::move(io);
        writtenGeneration_ = 0;
    }
    {
        ScopedLock lock(mutex_);
        loaded_ = false;
        refusedUnloaded_ = false;
        quitting_ = false;
    }
    std::lock_guard<std::mutex> lock(threadMutex_);
    // A thread that did not finish in time stays stopped.
    if (thread_ == 0) stopping_ = false;
}

void SaveStore::resetIO() { setIO(nullptr); }

void SaveStore::setDocumentsFolder(std::string folder, SaveFileOps& ops) {
    ScopedLock lock(mutex_);
    documentsFolder_ = std::move(folder);
    fileOps_ = &ops;
}

void SaveStore::setBackgroundSave(bool on) { background_ = on; }

void SaveStore::setCompression(bool on) { compress_ = on; }

void SaveStore::setMaxRecordBytes(std::size_t bytes) {
    ScopedLock lock(mutex_);
    maxRecordBytes_ = bytes;
}

void SaveStore::setStorageMode(int mode) { storageMode_ = std::clamp(mode, 0, 5); }

void SaveStore::setSection(std::string section) {
    ScopedLock lock(mutex_);
    section_ = std::move(section);
}

std::string SaveStore::currentSection() const {
    ScopedLock lock(mutex_);
    return section_;
}

std::string SaveStore::fullKey(std::string_view key, std::string_view section) const {
    std::string full(section.empty() ? std::string_view(section_) : section);
    full += kSeparator;
    full += key;
    return full;
}

bool SaveStore::storeLocked(std::string_view key, std::string_view value, std::string_view section) {
    const std::string_view effective = section.empty() ? std::string_view(section_) : section;
    if (!isSafeName(effective, key)) {
        KELD_LOG_ERROR("refusing save key '%.*s' in section '%.*s'", static_cast<int>(key.size()), key.data(),
                       static_cast<int>(effective.size()), effective.data());
        return false;
    }
    values_.insert_or_assign(fullKey(key, section), std::string(value));
    ++generation_;
    return true;
}

// Called without the store lock once a change is made.
void SaveStore::afterChange(bool saveNow) {
    if (saveNow) requestSave();
}

bool SaveStore::setValue(std::string_view key, std::string_view value, std::string_view section) {
    bool saveNow;
    {
        ScopedLock lock(mutex_);
        if (!storeLocked(key, value, section)) return false;
        saveNow = batchDepth_ == 0;
    }
    afterChange(saveNow);
    return true;
}

bool SaveStore::setInt(std::string_view key, int value, std::string_view section) {
    return setValue(key, intToString(value), section);
}

bool SaveStore::setBool(std::string_view key, bool value, std::string_view section) {
    return setValue(key, value ? "1" : "0", section);
}

bool SaveStore::setDouble(std::string_view key, std::string_view section, double value) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof(text), value, std::chars_format::general, 20);
    return setValue(key, std::string_view(text, static_cast<std::size_t>(result.ptr - text)), section);
}

std::string SaveStore::getValue(std::string_view key, std::string_view section) const {
    ScopedLock lock(mutex_);
    const auto it = values_.find(fullKey(key, section));
    return it == values_.end() ? std::string() : it->second;
}

bool SaveStore::hasValue(std::string_view key, std::string_view section) const {
    ScopedLock lock(mutex_);
    return values_.count(fullKey(key, section)) > 0;
}

int SaveStore::getInt(std::string_view key, std::string_view section) const { return toInt(getValue(key, section)); }

bool SaveStore::getBool(std::string_view key, std::string_view section) const {
    return readsAsTrue(getValue(key, section));
}

double SaveStore::getDouble(std::string_view key, std::string_view section) const {
    return toDouble(getValue(key, section));
}

void SaveStore::readInt(std::string_view key, int* value, std::string_view section) const {
    if (value) *value = getInt(key, section);
}

void SaveStore::readString(std::string_view key, std::string& value, std::string_view section) const {
    value = getValue(key, section);
}

void SaveStore::readDouble(std::string_view key, double& value, std::string_view section) const {
    value = getDouble(key, section);
}

std::vector<std::string> SaveStore::getKeys(std::string_view section, std::string_view prefix) const {
    ScopedLock lock(mutex_);
    std::vector<std::string> keys;
    const std::string start = fullKey(prefix, section);
    const std::size_t cut = start.size() - prefix.size();
    for (auto it = values_.lower_bound(start); it != values_.end() && startsWith(it->first, start); ++it)
        keys.push_back(it->first.substr(cut));
    return keys;
}

void SaveStore::eraseSection(std::string_view key, bool allMatching) {
    bool saveNow;
    {
        ScopedLock lock(mutex_);
        if (!isSafeName(section_, key)) {
            KELD_LOG_ERROR("refusing to erase key '%.*s'", static_cast<int>(key.size()), key.data());
            return;
        }
        const std::string full = fullKey(key, {});
        if (allMatching) {
            auto it = values_.lower_bound(full);
            while (it != values_.end() && startsWith(it->first, full)) it = values_.erase(it);
        } else {
            values_.erase(full);
        }
        ++generation_;
        saveNow = batchDepth_ == 0;
    }
    afterChange(saveNow);
}

void SaveStore::eraseAll() {
    bool saveNow;
    {
        ScopedLock lock(mutex_);
        values_.clear();
        ++generation_;
        saveNow = batchDepth_ == 0;
    }
    afterChange(saveNow);
}

void SaveStore::beginBatch() {
    ScopedLock lock(mutex_);
    ++batchDepth_;
}

void SaveStore::endBatch() { closeBatch(true); }

void SaveStore::endBatchWithoutSave() { closeBatch(false); }

void SaveStore::closeBatch(bool save) {
    bool saveNow = false;
    std::optional<Snapshot> handed;
    {
        ScopedLock lock(mutex_);
        if (batchDepth_ > 0) --batchDepth_;
        else KELD_LOG_ERROR("save batch closed more often than opened");
        if (batchDepth_ > 0) return;
        // A save the thread could not take while the batch was open is taken
        // now, without saving, by the thread that closes it.
        saveNow = generation_ != savedGeneration_ && (save || owed_);
        if (saveNow && owed_ && background_) handed = Snapshot{encodeSaveRecord(values_, maxRecordBytes_), generation_};
        owed_ = false;
    }
    if (saveNow) requestSave(std::move(handed));
}

int SaveStore::batchDepth() const {
    ScopedLock lock(mutex_);
    return batchDepth_;
}

bool SaveStore::hasUnsavedChanges() const {
    ScopedLock lock(mutex_);
    return generation_ != savedGeneration_;
}

bool SaveStore::save() { return requestSave(); }

bool SaveStore::requestSave(std::optional<Snapshot> handed) {
    if (!background_) return writeSnapshot(false, std::move(handed));
    bool threadRuns;
    {
        std::lock_guard<std::mutex> lock(threadMutex_);
        if (stopping_) {
            KELD_LOG_ERROR("save refused after quitting");
            return false;
        }
        if (thread_ == 0) thread_ = startThread([this](void*) { saveThreadMain(); }, nullptr, "RK_SaveThread");
        threadRuns = thread_ != 0;
        if (threadRuns) {
            pending_ = true;
            if (handed) handed_ = std::move(handed);
        }
    }
    if (!threadRuns) {
        KELD_LOG_ERROR("no save thread; saving on the caller's thread");
        return writeSnapshot(false, std::move(handed));
    }
    wake_.notify_one();
    return true;
}

void SaveStore::saveThreadMain() {
    std::unique_lock<std::mutex> lock(threadMutex_);
    for (;;) {
        wake_.wait(lock, [this] { return pending_ || stopping_; });
        if (!pending_) break;
        pending_ = false;
        std::optional<Snapshot> handed = std::move(handed_);
        handed_.reset();
        running_ = true;
        lock.unlock();
        writeSnapshot(false, std::move(handed));
        lock.lock();
        running_ = false;
        if (!pending_) idle_.notify_all();
    }
    idle_.notify_all();
}

bool SaveStore::mayWrite() {
    {
        ScopedLock lock(mutex_);
        if (loaded_) return true;
    }
    // The storage is asked without the store lock: setters never wait on it.
    bool kept;
    {
        std::lock_guard<std::mutex> lock(ioMutex_);
        kept = io().hasStoredData();
    }
    ScopedLock lock(mutex_);
    // A storage that keeps nothing has nothing to lose.
    if (!kept || loaded_) {
        loaded_ = true;
        return true;
    }
    if (!refusedUnloaded_)
        KELD_LOG_ERROR("save refused: the kept save was not read yet; the changes stay for the next save");
    refusedUnloaded_ = true;
    return false;
}

bool SaveStore::writeSnapshot(bool evenInBatch, std::optional<Snapshot> handed) {
    if (!mayWrite()) return false;
    Snapshot snapshot;
    std::size_t limit;
    {
        ScopedLock lock(mutex_);
        if (suspended_ || quitting_) {
            KELD_LOG_ERROR("save refused while %s; the changes stay for the next save",
                           quitting_ ? "quitting" : "suspended");
            return false;
        }
        limit = maxRecordBytes_;
        if (batchDepth_ == 0 || evenInBatch) {
            snapshot = Snapshot{encodeSaveRecord(values_, limit), generation_};
        } else if (handed) {
            snapshot = std::move(*handed);
        } else {
            // Half a batch is never saved: the batch's close asks again.
            owed_ = true;
            return true;
        }
    }
    // Deflating and encoding run outside the store lock.
    const std::string text = encodeSaveText(snapshot.record, compress_, limit);
    if (text.empty()) {
        KELD_LOG_ERROR("save could not be encoded (larger than %zu bytes?); the changes stay in memory", limit);
        return false;
    }
    return writeBlob(text, snapshot.generation);
}

bool SaveStore::writeBlob(std::string_view blob, std::uint64_t generation) {
    {
        ScopedLock lock(mutex_);
        if (suspended_ || quitting_) {
            KELD_LOG_ERROR("save refused while %s; the changes stay for the next save",
                           quitting_ ? "quitting" : "suspended");
            return false;
        }
    }
    bool ok;
    {
        std::lock_guard<std::mutex> lock(ioMutex_);
        // A newer snapshot is kept already: writing this one would go back.
        if (generation < writtenGeneration_) return true;
        ok = io().write(blob);
        if (ok) writtenGeneration_ = generation;
    }
    ScopedLock lock(mutex_);
    if (ok) savedGeneration_ = std::max(savedGeneration_, generation);
    else KELD_LOG_ERROR("the storage did not keep the save; the changes stay for the next save");
    return ok;
}

bool SaveStore::waitUntilIdle() {
    std::unique_lock<std::mutex> lock(threadMutex_);
    if (waitOnClock(lock, idle_, kSaveWaitSeconds, [this] { return !pending_ && !running_; })) return true;
    KELD_LOG_ERROR("gave up waiting for the save thread");
    return false;
}

bool SaveStore::waitForSave() {
    waitUntilIdle();
    std::lock_guard<std::mutex> lock(ioMutex_);
    return io().hasStoredData();
}

FileBuffer SaveStore::load() {
    waitUntilIdle();
    std::lock_guard<std::mutex> lock(ioMutex_);
    return io().read();
}

bool SaveStore::loadStored() {
    const bool hadChanges = hasUnsavedChanges();
    const FileBuffer blob = load();
    if (blob.hasBuffer() && blob.size() > 0 && loadFromBuffer(blob.data(), blob.size(), false)) {
        logMessage("save store: loaded the kept save%s",
                   hadChanges ? "; it replaces the changes made before it was read" : "");
        return true;
    }
    bool saveNow;
    {
        ScopedLock lock(mutex_);
        loaded_ = true;
        saveNow = refusedUnloaded_ && batchDepth_ == 0 && generation_ != savedGeneration_;
        refusedUnloaded_ = false;
    }
    logMessage("save store: no save kept yet");
    if (saveNow) requestSave();
    return false;
}

bool SaveStore::isLoaded() const {
    ScopedLock lock(mutex_);
    return loaded_;
}

bool SaveStore::loadFromBuffer(const void* bytes, std::size_t length, bool saveFirst) {
    if (!bytes || length == 0) return false;
    const std::string_view text(static_cast<const char*>(bytes), length);
    SaveValues decoded;
    std::string error;
    std::size_t limit;
    {
        ScopedLock lock(mutex_);
        limit = maxRecordBytes_;
    }
    // Everything is checked before anything is stored or replaced, so a
    // damaged save never overwrites a good one.
    if (!decodeSave(text, decoded, &error, limit)) {
        KELD_LOG_ERROR("ignoring a damaged save (%s); nothing was changed", error.c_str());
        return false;
    }
    waitUntilIdle();
    std::uint64_t generation;
    {
        ScopedLock lock(mutex_);
        values_ = std::move(decoded);
        generation = ++generation_;
        if (!saveFirst) savedGeneration_ = generation;
        loaded_ = true;
        refusedUnloaded_ = false;
    }
    if (saveFirst) return writeBlob(text, generation);
    // The storage holds these values: an older snapshot still on its way must not replace them.
    std::lock_guard<std::mutex> lock(ioMutex_);
    writtenGeneration_ = std::max(writtenGeneration_, generation);
    return true;
}

bool SaveStore::flush() {
    waitUntilIdle();
    if (!hasUnsavedChanges()) return true;
    return writeSnapshot(true);
}

bool SaveStore::onSuspend() {
    const bool ok = flush();
    ScopedLock lock(mutex_);
    suspended_ = true;
    return ok;
}

void SaveStore::onResume() {
    bool saveNow;
    {
        ScopedLock lock(mutex_);
        suspended_ = false;
        saveNow = batchDepth_ == 0 && generation_ != savedGeneration_;
    }
    afterChange(saveNow);
}

bool SaveStore::onQuit() {
    const bool ok = flush();
    {
        ScopedLock lock(mutex_);
        quitting_ = true;
    }
    stopThread(kSaveWaitSeconds);
    return ok;
}

void SaveStore::stopThread(double boundSeconds) {
    ThreadHandle thread;
    {
        std::lock_guard<std::mutex> lock(threadMutex_);
        stopping_ = true;
        thread = thread_;
    }
    wake_.notify_all();
    if (thread != 0 && joinThread(thread, boundSeconds)) {
        std::lock_guard<std::mutex> lock(threadMutex_);
        thread_ = 0;
    } else if (thread != 0) {
        KELD_LOG_ERROR("the save thread did not finish in time");
    }
}

bool SaveStore::writeFile(std::string_view name, const void* bytes, std::size_t length, bool syncToCloud,
                          bool failSilently) {
    std::string folder;
    SaveFileOps* ops;
    {
        ScopedLock lock(mutex_);
        if (documentsFolder_.empty() || quitting_) return false;
        folder = documentsFolder_;
        ops = fileOps_;
    }
    if (!isSafeRelativePath(name)) {
        KELD_LOG_ERROR("refusing to write '%.*s' outside the documents folder", static_cast<int>(name.size()),
                       name.data());
        return false;
    }
    if (SaveFileStorage::isStorageFileName(name)) {
        KELD_LOG_ERROR("refusing to write '%.*s': the save store keeps it", static_cast<int>(name.size()), name.data());
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(ioMutex_);
        if (!io().hasFreeSpace(static_cast<double>(length))) return false;
    }
    std::lock_guard<std::mutex> lock(fileMutex_);
    if (writeFileAtomically(*ops, folder, name, bytes, length)) {
        if (SaveCloudHook* cloud = saveCloudHook()) {
            if (syncToCloud) cloud->addCloudFile(std::string(name));
            else cloud->removeCloudFile(std::string(name));
        }
        return true;
    }
    if (!failSilently)
        KELD_LOG_ERROR("could not write %.*s", static_cast<int>(name.size()), name.data());
    return false;
}

bool SaveStore::eraseFile(std::string_view name, bool alsoFromCloud) {
    std::string folder;
    SaveFileOps* ops;
    {
        ScopedLock lock(mutex_);
        if (documentsFolder_.empty()) return false;
        folder = documentsFolder_;
        ops = fileOps_;
    }
    if (!isSafeRelativePath(name)) {
        KELD_LOG_ERROR("refusing to erase '%.*s' outside the documents folder", static_cast<int>(name.size()),
                       name.data());
        return false;
    }
    if (SaveFileStorage::isStorageFileName(name)) {
        KELD_LOG_ERROR("refusing to erase '%.*s': the save store keeps it", static_cast<int>(name.size()), name.data());
        return false;
    }
    if (!folder.empty() && folder.back() != '/') folder += '/';
    const std::string path = folder + std::string(name);
    std::lock_guard<std::mutex> lock(fileMutex_);
    const bool erased = ops->exists(path) && ops->remove(path);
    // The cloud copy can outlive a local file already gone.
    if (alsoFromCloud) {
        if (SaveCloudHook* cloud = saveCloudHook()) cloud->eraseFileFromCloud(std::string(name));
    }
    return erased;
}

void SaveStore::setSecureInt(std::string_view key, int value) {
    std::lock_guard<std::mutex> lock(ioMutex_);
    io().setSecureValue(std::string(key), intToString(value));
}

int SaveStore::getSecureInt(std::string_view key) {
    std::string text;
    {
        std::lock_guard<std::mutex> lock(ioMutex_);
        io().getSecureValue(std::string(key), text);
    }
    return toInt(text);
}

bool SaveStore::checkFirstSession() {
    bool saveNow;
    {
        ScopedLock lock(mutex_);
        if (values_.count(fullKey("firstSession", kDeviceSection)) > 0) return false;
        storeLocked("firstSession", "1", kDeviceSection);
        saveNow = batchDepth_ == 0;
    }
    afterChange(saveNow);
    return true;
}

void SaveStore::markNoAdsPurchased() {
    if (getInt("noAdsPurchased", kDeviceSection) != 1) setValue("noAdsPurchased", "1", kDeviceSection);
}

bool SaveStore::isNoAdsPurchased() const { return getInt("noAdsPurchased", kDeviceSection) == 1; }

}  // namespace keld
