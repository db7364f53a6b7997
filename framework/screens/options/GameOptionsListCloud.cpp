// The options list: the cloud's upload, download, troubleshooting and
// automatic-sync flows.
#include "engine/app/Cloud.h"
#include "engine/app/Device.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/localisation/Labels.h"
#include "engine/ui/button/LabelToggle.h"
#include "engine/ui/windows/Window.h"
#include "framework/screens/options/GameOptionsList.h"

namespace keld {

namespace {

constexpr const char* kUploadConfirmKey = "temp";
constexpr const char* kUploadingKey = "uploading";

}  // namespace

std::string GameOptionsList::cloudProblemText(ICloud& cloud, bool troubleshootingVariant) {
    const std::string name = cloud.getServiceName();
    if (!cloud.isAvailable()) return name + " could not be accessed from this device.";
    if (!cloud.enabled) return name + " is not enabled.";
    if (!cloud.documentOpened) {
        if (troubleshootingVariant)
            return "There was a problem accessing " + name + ". Use the Troubleshooting button for more help.";
        return "There was a problem accessing " + name + ". Please make sure Documents and Data in your device's " +
               name + " settings is set to On, restart your device, and try again.";
    }
    return {};
}

void GameOptionsList::pressCloudUpload() {
    ICloud* cloud = ICloud::getInstance();
    cloud->init();
    if (std::string problem = cloudProblemText(*cloud, specialButtons[kTroubleshooting].get() != nullptr);
        !problem.empty()) {
        showAlert(problem);
        return;
    }
    setConfirmMessage(kUploadConfirmKey, "This will upload your local data to " + cloud->getServiceName() +
                                             ", overwriting what is currently there. Are you sure you want to do "
                                             "this?");
    showConfirmPrompt(kUploadConfirmKey, SpecificFunctor<GameOptionsList, void>(this, &GameOptionsList::startCloudUpload));
}

void GameOptionsList::listenToCloudUpload(bool on) {
    const SpecificFunctor<GameOptionsList, Event*> failed(this, &GameOptionsList::onCloudUploadFailed);
    const SpecificFunctor<GameOptionsList, Event*> done(this, &GameOptionsList::onCloudUploadDone);
    // Off from the cloud listened to, which may no longer be the current one.
    if (EventDispatcher* old = uploadCloud_.get()) {
        old->removeEventListener(ICloud::UPLOAD_FAILED, failed);
        old->removeEventListener(ICloud::UPLOAD_DONE, done);
    }
    uploadCloud_.reset();
    if (!on) return;
    ICloud* cloud = ICloud::getInstance();
    cloud->addEventListener(ICloud::UPLOAD_FAILED, failed);
    cloud->addEventListener(ICloud::UPLOAD_DONE, done);
    uploadCloud_.reset(cloud);
}

void GameOptionsList::startCloudUpload() {
    listenToCloudUpload(true);
    ICloud* cloud = ICloud::getInstance();
    if (cloud->requestUpload()) {
        setConfirmMessage(kUploadingKey, "Uploading...");
        showPrompt(kUploadingKey);
        return;
    }
    if (std::string problem = cloudProblemText(*cloud, false); !problem.empty()) showAlert(problem);
    listenToCloudUpload(false);
}

void GameOptionsList::onCloudUploadFailed(Event*) {
    closeWindowNamed(kUploadingKey);
    showAlert("There was a problem uploading the data to " + ICloud::getInstance()->getServiceName() +
              ", please try again.");
    listenToCloudUpload(false);
}

void GameOptionsList::onCloudUploadDone(Event*) {
    closeWindowNamed(kUploadingKey);
    ICloud* cloud = ICloud::getInstance();
    const Device* device = Device::instance();
    const std::string deviceName = escapeLabelArgument(device ? device->deviceName : std::string());
    showAlert("Local data sent to " + cloud->getServiceName() + " on " + cloud->getLastSyncDateText() + " by '" +
              deviceName + "'.");
    listenToCloudUpload(false);
}

void GameOptionsList::pressCloudDownload() {
    ICloud* cloud = ICloud::getInstance();
    cloud->init();
    cloud->lastSeenDocumentDate = -1.0;
    // The service's own transfer offer asks the player from here on.
    if (cloud->promptForTransfer()) return;
    if (std::string problem = cloudProblemText(*cloud, specialButtons[kTroubleshooting].get() != nullptr);
        !problem.empty()) {
        showAlert(problem);
    }
}

void GameOptionsList::showTroubleshootingStep() {
    const std::string text = ICloud::getInstance()->getHelpText(troubleshootingStep);
    ++troubleshootingStep;
    const SpecificFunctor<GameOptionsList, Event*> next(this, &GameOptionsList::onTroubleshootingAlertClosed);
    if (Window* previous = troubleshootingAlert_.get()) previous->removeEventListener(Window::CLOSED, next);
    troubleshootingAlert_.reset();
    if (text.empty()) {
        troubleshootingStep = 0;
        return;
    }
    // The next text follows once this alert is dismissed. The alert keeps
    // the listeners its layer gave it: it is a shared, reused window.
    auto* alert = dynamic_cast<Window*>(showAlert(text));
    if (!alert) return;
    alert->addEventListener(Window::CLOSED, next);
    troubleshootingAlert_.reset(alert);
}

void GameOptionsList::onTroubleshootingAlertClosed(Event*) { showTroubleshootingStep(); }

void GameOptionsList::onAutoCloudChanged(int32_t* setting, LabelToggle* toggle) {
    ICloud* cloud = ICloud::getInstance();
    const bool on = setting && *setting != 0;
    cloud->setAutoUpload(on);
    cloud->setAutoDownload(on);
    if (cloud->getAutoUpload()) {
        if (std::string problem = cloudProblemText(*cloud, false); !problem.empty()) {
            if (setting) *setting = 0;
            if (toggle) toggle->setState(buttonRestState);
            cloud->setAutoUpload(false);
            cloud->setAutoDownload(false);
            showAlert(problem);
            return;
        }
        showAlert("Local data will upload to " + cloud->getServiceName() +
                  " every few minutes and changes will be automatically detected from other devices.");
        return;
    }
    showAlert("Use the Upload To and Download From cloud buttons below this option to upload or download data "
              "to/from " +
              cloud->getServiceName() + ".");
}

}  // namespace keld
