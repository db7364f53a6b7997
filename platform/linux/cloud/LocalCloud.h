#pragma once
// This machine's cloud save service. The cloud is a folder of the player's
// account, "<account>/cloud/Documents/", which every machine of the account
// shares; the save lives there as the document "rk.data" (CloudDocument),
// beside the extra files registered with addCloudFile.
//
// Threads as on a device: a worker thread looks the folder up (makes it when
// missing) and its answer is taken by the main-thread step; the main-thread
// step lists the folder, opens the chosen document and saves it; the game
// thread's step turns the results into events. The threads hand work over
// only through the atomic request flags below: one thread sets a flag, the
// other acts on it in its next step and clears it.
//
// Another process saving holds the folder's lock ("Documents/.lock", flock):
// an open waits for it (bounded), and a save writes a hidden temporary file
// and renames it over the document under the lock, so two devices saving at
// once leave one whole version or the other. A save finding the file changed
// since it was opened is a conflict: this device's version wins.
//
// The transfer to this device: a check (promptForTransfer) offers the cloud
// save when it came from another device and this device has not seen it;
// once the player agrees, the document is opened again, the local save is
// kept as the backup "overwritten_data.rk", the cloud save replaces it and
// the game restarts from it. The cloud bytes are checked whole before
// anything local changes: a save that does not decode leaves every local
// file as it was. Windows and prompts open from the game thread's steps only.
//
// Installed on INITIALIZE_INTERFACES with the plug-in's account folder,
// removed on APPLICATION_DESTROYED (ServiceTable.h).

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/app/Cloud.h"
#include "engine/core/os/Thread.h"
#include "platform/linux/cloud/CloudDocument.h"

namespace keld {
class Event;
}

namespace keld::linux_platform {

class LocalCloud : public ICloud {
public:
    // Below the account folder.
    static constexpr const char* kCloudFolder = "cloud/Documents/";
    static constexpr const char* kLockFileName = ".lock";
    static constexpr const char* kOldFileName = "app_v2.data";
    static constexpr const char* kOldestFileName = "app.data";
    // Our label for the help text: the account folder must be writable.
    static constexpr int kLabelCloudHelp = 1490;
    static constexpr double kDefaultLockWaitSeconds = 5.0;
    static constexpr double kLockRetrySeconds = 0.01;
    // The local save a transfer replaced, in the documents folder.
    static constexpr const char* kBackupFileName = "overwritten_data.rk";
    // The document's time as this device last saw it, in "Keld.Device".
    static constexpr const char* kDateKey = "iCloudDate";
    // Prompt keys of the top layer.
    static constexpr const char* kPromptKey = "iCloudAlert";
    static constexpr const char* kDownloadingKey = "iCloudDownloadingAlert";
    static constexpr int kDownloadingPromptKind = 2;
    static constexpr int kLabelConfirmCloudLoad = 1400;
    static constexpr int kLabelDevice = 203;
    static constexpr int kLabelDownloading = 1110;
    static constexpr int kLabelErrorGeneric = 1441;
    // Events of the prompt window.
    static constexpr int kPromptConfirmed = 5600;
    static constexpr int kPromptCancelled = 5601;

    // `documentsFolder` holds the local extra files (empty: the file layer's
    // documents directory).
    explicit LocalCloud(std::string accountFolder, std::string documentsFolder = {});
    ~LocalCloud() override;

    // The name written into saved documents: this machine's host name unless
    // set (empty: the host name again). Process-wide.
    static std::string deviceName();
    static void setDeviceName(std::string name);

    // "MM/dd 'at' HH:mm" in local time of a date in seconds since 2001-01-01
    // UTC; empty when it cannot be formatted.
    static std::string formatCloudDate(double date);

    const std::string& accountFolder() const { return accountFolder_; }
    // Ends with a separator.
    const std::string& cloudFolder() const { return cloudFolder_; }
    const std::string& documentsFolder() const { return documentsFolder_; }
    // How long an open waits for another device's save (tests shorten it).
    void setLockWaitSeconds(double seconds) { lockWaitSeconds_ = seconds; }

    // --- ICloud ---------------------------------------------------------------------
    void init() override;
    bool supportsAutoSync() override { return true; }
    std::string getHelpText(int kind) override;
    void addCloudFile(const std::string& name) override;
    void removeCloudFile(const std::string& name) override;
    bool eraseFileFromCloud(const std::string& name) override;
    bool isAvailable() override { return available; }
    bool promptForTransfer() override;
    bool requestUpload() override;
    std::string getLastSyncDateText() override;
    std::string getDocumentDateText() override;
    std::string getDocumentDeviceName() override;
    std::string getServiceName() override { return "Cloud"; }

    // --- Own operations ---------------------------------------------------------------
    // The folder look-up's answer (main thread).
    virtual void initWithUrl(bool found);
    virtual void loadDataFromCloud();
    virtual void saveNewDocument();
    virtual void deleteDocument();
    virtual bool uploadFileToCloud(const std::string& name);
    virtual bool downloadFileFromCloud(const std::string& name);
    virtual void onDocumentOpened(bool success);
    virtual void onDocumentSaved(bool success);
    // Game thread (UPDATE_SCENE), main thread (MAIN_THREAD_UPDATE), and
    // APPLICATION_DESTROYING.
    virtual void onUpdate();
    virtual void onMainThreadUpdate();
    virtual void onApplicationDestroying();

    // The transfer (game thread).
    virtual void showPromptWindow();
    virtual void onPromptConfirmed(Event* event);
    // Detaches the prompt's listeners: from the event's window, or from
    // promptWindow without an event.
    virtual void onPromptClosed(Event* event);
    // The cloud save replaces the local one: nothing unless available,
    // enabled and a document is open.
    virtual void transferFromDocToDataManager();
    // The device name as the prompt shows it: ASCII, no '?', escaped for a
    // label argument; the label "Device" when empty.
    static std::string shownDeviceName(const std::string& name);

    // Copies, taken under the document's lock.
    bool hasDocument();
    std::string documentPath();
    std::string documentData();
    double documentDate();
    std::vector<std::string> cloudFileNames();
    // The names the last listing found, in its order; none without a listing.
    std::optional<std::vector<std::string>> queryResults();
    // Folder look-ups started so far, and whether one runs.
    int lookupsStarted() const { return lookupsStarted_; }
    bool lookupRunning() const { return lookupRunning_; }

    // --- Members -----------------------------------------------------------------------
    std::atomic<bool> initialized{false};
    std::atomic<bool> loadRequested{false};
    std::atomic<bool> openFailed{false};
    std::atomic<bool> saveRequested{false};
    std::atomic<bool> promptRequested{false};
    std::atomic<bool> transferPending{false};
    std::atomic<bool> available{false};
    std::atomic<bool> queryRequested{false};
    std::atomic<bool> transferDone{false};
    // UPLOAD_FAILED or UPLOAD_DONE after a document save; 0 when none.
    std::atomic<int32_t> pendingUploadEvent{0};

protected:
    // The completion steps of the game thread: reporting a failed open,
    // completing a transfer, finishing an upload (before its event).
    virtual void reportOpenFailure();
    virtual void completeTransfer();
    virtual void finishUpload();

private:
    void startLookup();
    void runQuery();
    void saveDocument();
    // The name is a plain relative path of the documents folder.
    bool isCloudFileName(const std::string& name) const;
    bool promptWindowOpen() const;
    // Closes "Downloading...", shows "Error!" and dispatches DOWNLOAD_FAILED
    // when "Downloading..." was open.
    void reportDownloadFailure();

    std::string accountFolder_;
    std::string cloudFolder_;
    std::string documentsFolder_;
    double lockWaitSeconds_ = kDefaultLockWaitSeconds;

    // Guards document_, query_ and cloudFiles_.
    std::mutex stateMutex_;
    std::unique_ptr<CloudDocument> document_;
    std::optional<std::vector<std::string>> query_;
    std::set<std::string> cloudFiles_;
    std::atomic<bool> queryExists_{false};

    ThreadHandle lookupThread_ = 0;
    std::atomic<bool> lookupRunning_{false};
    // The worker's answer for the main-thread step: 0 none, 1 found, 2 not.
    std::atomic<int> lookupAnswer_{0};
    std::atomic<int> lookupsStarted_{0};
};

}  // namespace keld::linux_platform
