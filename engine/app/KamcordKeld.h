#pragma once
// The screen-recording service's seam: one current instance, a do-nothing
// default (no recording back end is linked into this program). Callers test
// isAvailable first and skip recording when it is false.

#include <cstdint>
#include <map>
#include <string>

#include "engine/core/object/Reference.h"

namespace keld {

class IKamcordKeld : public ReferenceObject {
public:
    IKamcordKeld();
    ~IKamcordKeld() override;

    // The installed instance, or the default one (never null).
    static IKamcordKeld* getInstance();
    static IKamcordKeld* getDefault();
    // Resets to the default, then installs the instance (owned from now on).
    static void setInstance(IKamcordKeld* recorder);
    static void resetInstance();

    // --- Operations, with the default's behaviour ------------------------------
    virtual bool isAvailable() { return false; }
    // Turning recording off stops one under way.
    virtual void setEnabled(bool on);
    virtual void clearMetadata();
    virtual void setMetadata(const std::string& key, const std::string& value) { textMetadata[key] = value; }
    virtual void setNumericMetadata(const std::string& key, int32_t value) { numericMetadata[key] = value; }
    virtual bool spareQuery1() { return false; }
    virtual void startRecording() { recording = true; }
    virtual void pauseRecording() {}
    virtual void resumeRecording() {}
    virtual void stopRecording() { recording = false; }
    virtual void shareRecording() {}
    virtual void showViewerHome() {}
    virtual void prepareRecording(int32_t seconds) {}
    virtual void spareCall1() {}
    virtual void showViewer(const std::string& text) {}
    virtual bool spareQuery2() { return false; }
    virtual void setVideoTitle(const std::string& title) {}
    virtual void setVideoDescription(const std::string& description, const std::string& keywords) {}
    virtual void spareCall2() {}
    virtual void spareCall3() {}
    virtual void setVideoStat(const std::string& key, const std::string& value, int32_t number) {}

    // --- State ---------------------------------------------------------------------
    std::map<std::string, int32_t> numericMetadata;
    std::map<std::string, std::string> textMetadata;
    // The player allows recording (the profile's "kamcordEnabled").
    int32_t recordingEnabled = 1;
    bool recording = false;
};

}  // namespace keld
