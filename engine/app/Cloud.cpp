#include "engine/app/Cloud.h"

#include "engine/app/ServiceInstance.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/data/Profile.h"
#include "engine/data/SaveCloudHook.h"

namespace keld {

namespace {

ServiceInstance<ICloud>& cloudSlot() {
    static ServiceInstance<ICloud> slot;
    return slot;
}

// Makes sure the default exists and asks what is current; installs nothing.
void testCloudInterface() {
    ICloud::getDefault();
    (void)ICloud::isImplemented();
}

// Hands each save of the current profile to the cloud.
class CloudProfileExtension : public ProfileExtension {
public:
    void afterSaveCurrent(Profile&) override { ICloud::requestUploadAfterProfileSave(); }
};

CloudProfileExtension& cloudProfileExtension() {
    static auto* const extension = new CloudProfileExtension();  // never destroyed
    return *extension;
}

// The save store's files reach whichever cloud is current.
class CloudSaveHook : public SaveCloudHook {
public:
    void addCloudFile(const std::string& name) override { ICloud::getInstance()->addCloudFile(name); }
    void removeCloudFile(const std::string& name) override { ICloud::getInstance()->removeCloudFile(name); }
    bool eraseFileFromCloud(const std::string& name) override { return ICloud::getInstance()->eraseFileFromCloud(name); }
};

CloudSaveHook& cloudSaveHook() {
    static auto* const hook = new CloudSaveHook();  // never destroyed
    return *hook;
}

void addCloudListeners() {
    ICloud::getDefault();
    setSaveCloudHook(&cloudSaveHook());
    GlobalEvents::addEventListener(GlobalEvents::TEST_INTERFACES, FunctionFunctor<>(&testCloudInterface));
    Profile::addExtension(&cloudProfileExtension());
}

void removeCloudListeners() {
    GlobalEvents::removeEventListener(GlobalEvents::TEST_INTERFACES, FunctionFunctor<>(&testCloudInterface));
    Profile::removeExtension(&cloudProfileExtension());
    if (saveCloudHook() == &cloudSaveHook()) setSaveCloudHook(nullptr);
}

INITIALIZER(addCloudListeners, removeCloudListeners);

}  // namespace

ICloud::ICloud() { className_ = "ICloud"; }

ICloud::~ICloud() { promptWindow.reset(); }

ICloud* ICloud::getDefault() { return cloudSlot().defaultInstance(); }

ICloud* ICloud::getInstance() { return cloudSlot().current(); }

void ICloud::setInstance(ICloud* cloud) { cloudSlot().install(cloud); }

void ICloud::resetInstance() { cloudSlot().reset(); }

bool ICloud::isImplemented() { return getInstance() != getDefault(); }

bool ICloud::requestUploadAfterProfileSave() {
    ICloud* cloud = getInstance();
    if (!cloud->supportsAutoSync() || !cloud->getAutoUpload() || cloud->getUploadInterval() > 0.0f) return false;
    return cloud->requestUpload();
}

}  // namespace keld
