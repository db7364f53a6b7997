#pragma once
// An application with one 2D layer on recorded graphics, for the UI's
// benchmarks; torn down so the next benchmark starts clean.
#include "engine/app/Device.h"
#include "engine/app/KeldApplication.h"
#include "engine/core/object/Object.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Layer2D.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/graphics/providers/UIBounds.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/graphics/recording/RecordingLog.h"

namespace keld {

struct UiBenchLayer {
    UiBenchLayer() {
        resetDeviceValues();
        startRecordingGraphics(RecordingProfile::MesaEs3, 480, 320);
        setUIBounds(&safeAreaBounds());
        application = new KeldApplication();
        layer = new Layer2D();
        application->set2DLayer(layer);
    }
    ~UiBenchLayer() {
        delete application;
        deleteDeferredObjects();
        DisplayObject::flushInvalidations();
        setUIBounds(nullptr);
        stopRecordingGraphics();
        recordingLog().clear();
    }
    UiBenchLayer(const UiBenchLayer&) = delete;
    UiBenchLayer& operator=(const UiBenchLayer&) = delete;

    KeldApplication* application = nullptr;
    Layer2D* layer = nullptr;
};

}  // namespace keld
