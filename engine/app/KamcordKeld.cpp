#include "engine/app/KamcordKeld.h"

#include "engine/app/ServiceInstance.h"
#include "engine/core/object/GlobalEvents.h"

namespace keld {

namespace {

ServiceInstance<IKamcordKeld>& recorderSlot() {
    static ServiceInstance<IKamcordKeld> slot;
    return slot;
}

// No recording back end installs itself in this program; this listener
// only makes sure the default exists, as every seam's does.

void testRecorderInterface() { IKamcordKeld::getDefault(); }

void addRecorderListeners() {
    IKamcordKeld::getDefault();
    GlobalEvents::addEventListener(GlobalEvents::TEST_INTERFACES, FunctionFunctor<>(&testRecorderInterface));
}

void removeRecorderListeners() {
    GlobalEvents::removeEventListener(GlobalEvents::TEST_INTERFACES, FunctionFunctor<>(&testRecorderInterface));
}

INITIALIZER(addRecorderListeners, removeRecorderListeners);

}  // namespace

IKamcordKeld::IKamcordKeld() = default;

IKamcordKeld::~IKamcordKeld() = default;

IKamcordKeld* IKamcordKeld::getInstance() { return recorderSlot().current(); }

IKamcordKeld* IKamcordKeld::getDefault() { return recorderSlot().defaultInstance(); }

void IKamcordKeld::setInstance(IKamcordKeld* recorder) { recorderSlot().install(recorder); }

void IKamcordKeld::resetInstance() { recorderSlot().reset(); }

void IKamcordKeld::setEnabled(bool on) {
    recordingEnabled = on ? 1 : 0;
    if (!on && recording) stopRecording();
}

void IKamcordKeld::clearMetadata() {
    numericMetadata.clear();
    textMetadata.clear();
}

}  // namespace keld
