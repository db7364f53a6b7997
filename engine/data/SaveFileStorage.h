#pragma once
// The save store's storage on this machine: files in the documents folder.
//
//   data.rk                 the save
//   ~data.rk                the same save, written just before data.rk
//   data.rk.history.0..4    backups, newest first
//   data.defaults.rk        the settings-store copy of the save (modes 2-4)
//   secure.rk               secure values (owner-only permissions)
//
// Every file is replaced atomically, so a crash or a failed write leaves the
// previous copy whole. Reads check each candidate completely and fall back
// to the next one. The backups turn over with the first save of a run and
// then at most once every ten minutes, so a run of bad saves cannot push
// every good backup out.
//
// Storage modes (read on every call):
//   mode   write                        read
//   0, 5   files                        files
//   1      nothing                      nothing
//   2      settings copy                settings copy
//   3      settings copy, then files    files, then the settings copy
//   4      settings copy, then files    settings copy

#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/data/DataManagerIO.h"
#include "engine/data/SaveFileOps.h"
#include "engine/data/SaveFormat.h"

namespace keld {

class SaveFileStorage : public IDataManagerIO {
public:
    using ModeSource = std::function<int()>;

    static constexpr int kHistoryCount = 5;
    static constexpr double kHistoryIntervalSeconds = 600.0;

    // The backup turnover reads the steady time of the process clock. `mode`
    // defaults to mode 0.
    explicit SaveFileStorage(std::string folder, SaveFileOps& ops = posixSaveFileOps(), ModeSource mode = {});

    bool hasStoredData() override;
    bool write(std::string_view blob) override;
    FileBuffer read() override;
    bool hasFreeSpace(double bytes) override;
    void setSecureValue(const std::string& key, const std::string& value) override;
    void getSecureValue(const std::string& key, std::string& value) override;
    void deleteSecureValue(const std::string& key) override;

    const std::string& folder() const { return folder_; }
    std::string pathOf(std::string_view name) const;
    static std::string historyName(int index);
    // True for the files this storage keeps (the saves, their backups, the
    // settings copy, the secure values and their temporary files): other
    // writers must leave them alone.
    static bool isStorageFileName(std::string_view name);

private:
    int mode() const;
    bool writeFiles(std::string_view blob);
    FileBuffer readFiles();
    bool writeSettingsCopy(std::string_view blob);
    FileBuffer readSettingsCopy();
    FileBuffer readValid(const std::string& name);
    void rotateHistory(std::string_view blob);
    void loadSecureValues();
    void storeSecureValues();

    std::string folder_;
    SaveFileOps& ops_;
    ModeSource mode_;
    bool rotatedThisRun_ = false;
    double lastRotation_ = 0.0;

    std::mutex secureMutex_;
    bool secureLoaded_ = false;
    SaveValues secure_;
};

}  // namespace keld
