#pragma once
// The cloud save service's seam: one current instance (a do-nothing default
// until the platform installs its own). The service keeps the player's save
// in step with one cloud document: it uploads the local save when asked and
// offers a newer save stored by another device. The default answers that no
// cloud is available, stores the two automatic options and sends no event.
//
// The members are read and written directly by the profile, the options
// screens and the platform's steps; the flags that two threads hand over are
// atomic.

#include <atomic>
#include <cstdint>
#include <string>

#include "engine/core/object/EventDispatcher.h"
#include "engine/core/object/Reference.h"

namespace keld {

class ICloud : public EventDispatcher {
public:
    // Events dispatched on the instance.
    static constexpr int PROMPT_SHOWN = 0;
    static constexpr int TRANSFER_DONE = 1;      // data: the instance
    static constexpr int UPLOAD_FAILED = 2;
    static constexpr int UPLOAD_DONE = 3;
    static constexpr int DOWNLOAD_STARTED = 4;   // data: the instance
    static constexpr int DOWNLOAD_FAILED = 5;    // data: the instance
    static constexpr int UPLOAD_DUE = 6;         // data: the instance

    ICloud();
    // Unlinks promptWindow first.
    ~ICloud() override;

    // The installed instance, or the default one.
    static ICloud* getInstance();
    // The default instance, made on first use and never destroyed.
    static ICloud* getDefault();
    // Resets to the default, then installs the instance (owned from now on;
    // null or the default leave the default current).
    static void setInstance(ICloud* cloud);
    // Deletes the installed instance unless it is the default; the default
    // becomes current.
    static void resetInstance();
    // Whether a platform instance is current (the options screens' cloud
    // section exists only then).
    static bool isImplemented();
    // What follows a save of the current profile: an upload is requested when
    // the automatic option is on and no periodic upload runs. Returns whether
    // one was requested and accepted.
    static bool requestUploadAfterProfileSave();

    // --- Operations, with the default's behaviour ------------------------------
    virtual void init() {}
    virtual void setAutoUpload(bool on) { autoUpload = on; }
    virtual bool getAutoUpload() const { return autoUpload; }
    virtual void setAutoDownload(bool on) { autoDownload = on; }
    virtual bool getAutoDownload() const { return autoDownload; }
    virtual bool supportsAutoSync() { return false; }
    virtual float getUploadInterval() { return static_cast<float>(uploadInterval); }
    virtual std::string getHelpText(int kind) { return {}; }
    // Names relative to the documents folder, copied to the cloud after each
    // successful document save.
    virtual void addCloudFile(const std::string& name) {}
    virtual void removeCloudFile(const std::string& name) {}
    virtual bool eraseFileFromCloud(const std::string& name) { return false; }
    virtual bool isAvailable() { return false; }
    // False only when no check was possible.
    virtual bool promptForTransfer() { return false; }
    virtual bool requestUpload() { return false; }
    virtual std::string getLastSyncDateText() { return {}; }
    virtual std::string getDocumentDateText() { return {}; }
    virtual std::string getDocumentDeviceName() { return {}; }
    virtual std::string getServiceName() { return "Cloud"; }

    // --- State ---------------------------------------------------------------------
    // Set on the game thread, read by the main thread's document steps.
    std::atomic<bool> autoUpload{false};
    std::atomic<bool> autoDownload{false};
    // Seconds since the last periodic upload check and prompt check.
    float uploadTimer = 0.0f;
    float promptTimer = 0.0f;
    // An active implementation (the platform's instance sets it).
    bool enabled = false;
    // A document open, creation or save is in progress.
    std::atomic<bool> busy{false};
    // The document was opened or created since start-up.
    std::atomic<bool> documentOpened{false};
    std::atomic<bool> transferAccepted{false};
    bool restartAfterTransfer = true;
    bool periodicPromptCheck = true;
    bool periodicUpload = true;
    // Seconds between periodic uploads; 0 or less: an upload after every
    // profile save instead.
    int32_t uploadInterval = 0;
    // The cloud document's modification time as this device last saw it, in
    // seconds since 2001-01-01 00:00 UTC; 0 none recorded, -1 forces the next
    // prompt check to offer the cloud save.
    std::atomic<double> lastSeenDocumentDate{0.0};
    // The transfer prompt window while it exists.
    Reference promptWindow;
};

}  // namespace keld
