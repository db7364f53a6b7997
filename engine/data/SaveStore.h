#pragma once
// The save store: text values under "section::key" names, kept in memory and
// written to the installed storage as one encoded save (SaveFormat.h).
//
// Nothing is saved to a storage that keeps a save before the store has read
// it (loadStored, or a loadFromBuffer): a save asked before that stays as
// unsaved changes (logged once), so a store that was never read cannot
// replace a kept save. Installing a storage asks for that read again.
//
// Every setter saves at once unless a save batch is open; closing the last
// open batch saves once. With background saving on, a save is a request to
// the save thread: it encodes a snapshot taken under the store lock and
// writes it while the game goes on; requests made meanwhile become one more
// save, so values set during a save land in the next one. Nothing the game
// thread calls to change values ever waits on the disk.
//
// A save holds whole batches only: the save thread takes no snapshot while a
// batch is open; closing the last batch hands it one instead. Suspending and
// quitting are the exception: they save what is set, batch or not, as the
// process may not come back.
//
// A save that fails or is refused (while suspended or quitting, or by the
// storage) leaves the store marked as changed and is logged; the next save
// writes it. A newer save is never overwritten by an older snapshot.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/string/FileBuffer.h"
#include "engine/core/os/Mutex.h"
#include "engine/core/os/Thread.h"
#include "engine/data/DataManagerIO.h"
#include "engine/data/SaveFileOps.h"
#include "engine/data/SaveFormat.h"

namespace keld {

class SaveStore {
public:
    // The section of per-device values.
    static constexpr const char* kDeviceSection = "Keld.Device";

    SaveStore();
    // Finishes requested saves, then stops the save thread.
    ~SaveStore();
    SaveStore(const SaveStore&) = delete;
    SaveStore& operator=(const SaveStore&) = delete;

    // Installs a storage (owned from now on) once a running save is done; null
    // installs the do-nothing default. resetIO() installs the default. The
    // store saves to it once loaded from it (loadStored) or when it keeps
    // nothing, and a store that quit takes saves again: a new storage is a
    // new run.
    void setIO(std::unique_ptr<IDataManagerIO> io);
    void resetIO();
    // The folder writeFile and eraseFile work in; the store counts as set up
    // once it has one.
    void setDocumentsFolder(std::string folder, SaveFileOps& ops = posixSaveFileOps());
    // Saves on the save thread (on by default) or on the caller's thread.
    void setBackgroundSave(bool on);
    // Deflates saves (on by default). Reading accepts both forms either way.
    void setCompression(bool on);
    // The largest record the store writes and reads (kMaxSaveRecordBytes).
    void setMaxRecordBytes(std::size_t bytes);
    // Where the storage keeps the save, 0-5 (SaveFileStorage.h); others are clamped.
    int storageMode() const { return storageMode_.load(); }
    void setStorageMode(int mode);

    void setSection(std::string section);
    std::string currentSection() const;

    // Setters give false, change nothing and log for a name that could reach
    // another section: a key or section holding "::", a key starting with ':'
    // or a section ending with ':'. An empty section means the current one.
    bool setValue(std::string_view key, std::string_view value, std::string_view section = {});
    bool setInt(std::string_view key, int value, std::string_view section = {});
    bool setBool(std::string_view key, bool value, std::string_view section = {});
    // Stored with 20 significant digits, so the value reads back exactly.
    bool setDouble(std::string_view key, std::string_view section, double value);

    // Empty / 0 / false when missing.
    std::string getValue(std::string_view key, std::string_view section = {}) const;
    int getInt(std::string_view key, std::string_view section = {}) const;
    // True for "true" in any case or a number other than 0.
    bool getBool(std::string_view key, std::string_view section = {}) const;
    double getDouble(std::string_view key, std::string_view section = {}) const;
    bool hasValue(std::string_view key, std::string_view section = {}) const;
    void readInt(std::string_view key, int* value, std::string_view section = {}) const;
    void readString(std::string_view key, std::string& value, std::string_view section = {}) const;
    void readDouble(std::string_view key, double& value, std::string_view section = {}) const;

    // The keys of a section (the part after "section::") that begin with the
    // prefix, in byte order.
    std::vector<std::string> getKeys(std::string_view section, std::string_view prefix = {}) const;

    // Erases the key of the current section; with allMatching every key of
    // the current section that begins with it (an empty key: the whole
    // section, and only that section). Saves unless a batch is open.
    void eraseSection(std::string_view key, bool allMatching);
    // Empties the store and saves (unless a batch is open).
    void eraseAll();

    void beginBatch();
    // Closes a batch; closing the last one saves when anything changed. An
    // extra close is logged and leaves the count at 0.
    void endBatch();
    void endBatchWithoutSave();
    int batchDepth() const;

    // Saves now (inline) or asks the save thread to; inside a batch the save
    // waits for the last batch to close. False when an inline save failed or
    // was refused.
    bool save();
    // The kept save exactly as stored, after any running save has finished;
    // no buffer when nothing valid is stored.
    FileBuffer load();
    // Reads the kept save into the store, replacing every value, and lets
    // saves through from then on. True when a save was found; when none was,
    // the values stay and changes refused until now are saved.
    bool loadStored();
    // True once the store was loaded from its storage (or found it empty).
    bool isLoaded() const;
    // Loads an encoded save: checks all of it first and changes nothing when
    // any part is damaged (false). Then replaces every value (the store counts
    // as loaded) and, with saveFirst, stores the bytes as the save.
    bool loadFromBuffer(const void* bytes, std::size_t length, bool saveFirst);
    // Waits for requested saves to finish; true when the storage holds a save.
    bool waitForSave();
    // True while values changed since the last kept save.
    bool hasUnsavedChanges() const;

    // Application life cycle: the suspend handler saves before saves are
    // refused; resuming saves what was refused meanwhile; quitting saves what
    // is left, then refuses further saves and stops the save thread.
    bool onSuspend();
    void onResume();
    bool onQuit();

    // Writes a file inside the documents folder, replacing it atomically.
    // False without writing when the store has no folder, is quitting, the
    // name is not a plain relative path or the storage reports too little space.
    // Once written, the cloud hook (SaveCloudHook.h) is told to copy it to the
    // cloud with syncToCloud, and to stop copying it without.
    bool writeFile(std::string_view name, const void* bytes, std::size_t length, bool syncToCloud,
                   bool failSilently);
    // Deletes a file inside the documents folder; whether it was deleted.
    // With alsoFromCloud the cloud hook also deletes its cloud copy.
    bool eraseFile(std::string_view name, bool alsoFromCloud);

    // An int in the storage's secure values (0 when missing).
    void setSecureInt(std::string_view key, int value);
    int getSecureInt(std::string_view key);

    // True the first time it is asked on a device (no "firstSession" entry in
    // the device section yet); stores the entry.
    bool checkFirstSession();
    void markNoAdsPurchased();
    bool isNoAdsPurchased() const;

private:
    // An encoded record and the change it holds.
    struct Snapshot {
        std::string record;
        std::uint64_t generation = 0;
    };

    std::string fullKey(std::string_view key, std::string_view section) const;
    bool storeLocked(std::string_view key, std::string_view value, std::string_view section);
    void afterChange(bool changed);
    void closeBatch(bool save);
    // `handed` is a snapshot taken when the last batch closed.
    bool requestSave(std::optional<Snapshot> handed = std::nullopt);
    // True once the store was loaded, or when its storage keeps nothing.
    bool mayWrite();
    // With evenInBatch the values are saved while a batch is open too.
    bool writeSnapshot(bool evenInBatch, std::optional<Snapshot> handed = std::nullopt);
    bool writeBlob(std::string_view blob, std::uint64_t generation);
    bool waitUntilIdle();
    bool flush();
    // A negative bound waits as long as it takes.
    void stopThread(double boundSeconds);
    void saveThreadMain();
    IDataManagerIO& io();

    mutable Mutex mutex_;
    SaveValues values_;
    std::string section_;
    int batchDepth_ = 0;
    std::uint64_t generation_ = 0;       // counts changes
    std::uint64_t savedGeneration_ = 0;  // the newest change that is kept
    bool suspended_ = false;
    bool quitting_ = false;
    bool loaded_ = false;
    // A save was refused because the store was not loaded yet (logged once).
    bool refusedUnloaded_ = false;
    // The save thread found a batch open: closing the last one hands it a snapshot.
    bool owed_ = false;
    std::size_t maxRecordBytes_ = kMaxSaveRecordBytes;
    std::string documentsFolder_;
    SaveFileOps* fileOps_ = &posixSaveFileOps();
    std::atomic<int> storageMode_{0};
    std::atomic<bool> background_{true};
    std::atomic<bool> compress_{true};

    // Storage calls, one at a time; never held while waiting for the store lock.
    std::mutex ioMutex_;
    IDataManagerIO defaultIO_;
    std::unique_ptr<IDataManagerIO> ownedIO_;
    std::uint64_t writtenGeneration_ = 0;

    std::mutex fileMutex_;

    std::mutex threadMutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    bool pending_ = false;
    std::optional<Snapshot> handed_;
    bool running_ = false;
    bool stopping_ = false;
    ThreadHandle thread_ = 0;
};

}  // namespace keld
