#pragma once
// The save store's storage on this machine: files in the documents folder.
//
//   data.rk                 the save
//   ~data.rk                the same save, written just before data.rk
//   data.rk.history.0..4    backups, newest first
//   data.defaults.rk        the settings-store copy of the save (modes 2-4)
//   secure.rk               secure values (owner-only permissions), kept in
//                           the secure folder when one is given
//
// Every file is replaced atomically, so a crash or a failed write leaves the
// previous copy whole. Reads check each candidate completely and fall back
// to the next one. The backups turn over with the first save of a run and
// then at most once every ten minutes, so a run of bad saves cannot push
// every good backup out.
//
// The secure values play the keychain's part: they outlive the documents
// folder, so with a secure folder (the account's folder) "secure.rk" lives
// there, and one left in the documents folder by an older run is moved there
// once, at construction.
//
// Too little free space for a save shows "Error! mb" as a notification for
// 2 s, at most once every kNoSpaceNoticeSeconds, always on the game thread
// (saves run on the save thread).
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
    static constexpr double kNoSpaceNoticeSeconds = 10.0;
    static constexpr int kLabelErrorGeneric = 1441;
    static constexpr int kLabelMegabytes = 128;
    static constexpr float kNoSpaceNoticeShownSeconds = 2.0f;

    // The backup turnover and the free-space notice read the steady time of
    // the process clock. `mode` defaults to mode 0. An empty `secureFolder`
    // keeps the secure values in `folder`.
    explicit SaveFileStorage(std::string folder, SaveFileOps& ops = posixSaveFileOps(), ModeSource mode = {},
                             std::string secureFolder = {});

    bool hasStoredData() override;
    bool write(std::string_view blob) override;
    FileBuffer read() override;
    bool hasFreeSpace(double bytes) override;
    void setSecureValue(const std::string& key, const std::string& value) override;
    void getSecureValue(const std::string& key, std::string& value) override;
    void deleteSecureValue(const std::string& key) override;

    const std::string& folder() const { return folder_; }
    // Where "secure.rk" is kept: the secure folder, or `folder` when none was
    // given or the move there failed.
    const std::string& secureFolder() const { return secureFolder_; }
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
    // Moves a "secure.rk" of the documents folder to the secure folder when
    // that holds none; on failure the values stay where they are.
    void moveSecureValues(const std::string& wantedFolder);
    void noticeNoSpace();

    std::string folder_;
    std::string secureFolder_;
    SaveFileOps& ops_;
    ModeSource mode_;
    bool rotatedThisRun_ = false;
    double lastRotation_ = 0.0;
    std::mutex noticeMutex_;
    bool noticed_ = false;
    double lastNotice_ = 0.0;

    std::mutex secureMutex_;
    bool secureLoaded_ = false;
    SaveValues secure_;
};

}  // namespace keld
