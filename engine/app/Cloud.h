#pragma once
// The cloud save service's seam: one current instance (a do-nothing default
// until the platform installs its own). The profile hands it the player's
// automatic upload and download choice; the default only stores the two
// switches. Transfers and prompts come with the online services.

#include "engine/core/object/EventDispatcher.h"

namespace keld {

class ICloud : public EventDispatcher {
public:
    ICloud();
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

    virtual void setAutoUpload(bool on) { autoUpload_ = on; }
    virtual bool getAutoUpload() const { return autoUpload_; }
    virtual void setAutoDownload(bool on) { autoDownload_ = on; }
    virtual bool getAutoDownload() const { return autoDownload_; }
    // Whether the platform's cloud account can be reached; the default has none.
    virtual bool isConnected() const { return false; }

private:
    bool autoUpload_ = false;
    bool autoDownload_ = false;
};

}  // namespace keld
