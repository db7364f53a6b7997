#pragma once
// The recording graphics back end running for a scope (a small screen); the
// display hooks its start replaces are put back after.

#include "support/GraphicsDoubles.h"

namespace keld::test {

class FighterRecordingGraphics {
public:
    FighterRecordingGraphics() {
        walker_ = displayObjectWalker();
        bounds_ = uiBounds();
        mainLight_ = mainLightFinderHook();
        lookup_ = lightLookupHook();
        resetDeviceValues();
        recordingLog().clear();
        startRecordingGraphics(RecordingProfile::MesaEs3, 64, 64);
    }
    ~FighterRecordingGraphics() {
        stopRecordingGraphics();
        clearRecordingShaders();
        resetBootGraphicsPrefs();
        resetDeviceValues();
        setDisplayObjectWalker(walker_);
        setUIBounds(bounds_);
        setMainLightFinder(mainLight_);
        setLightLookup(lookup_);
    }

private:
    DisplayObjectWalker* walker_ = nullptr;
    IUIBounds* bounds_ = nullptr;
    MainLightFinder mainLight_ = nullptr;
    LightLookup lookup_ = nullptr;
};

}  // namespace keld::test
