// The options list: the restore code, restoring purchases, the data reset,
// the help window and the bug report.
#include <cstdio>
#include <map>

#include "engine/app/Cloud.h"
#include "engine/app/Device.h"
#include "engine/app/GameNetwork.h"
#include "engine/app/KeldApplication.h"
#include "engine/app/Networking.h"
#include "engine/app/Store.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/core/os/FrameClock.h"
#include "engine/core/os/Log.h"
#include "engine/data/DataManager.h"
#include "engine/data/Profile.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/files/File.h"
#include "engine/files/FileLocations.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/options/GraphicsOption.h"
#include "engine/graphics/options/GraphicsOptionChoice.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/localisation/Labels.h"
#include "engine/ui/button/LabelToggle.h"
#include "engine/ui/text/InputTextField.h"
#include "engine/ui/windows/InputTextFieldWindow.h"
#include "engine/ui/windows/UILayer2D.h"
#include "framework/screens/look/ScreenLook.h"
#include "framework/screens/options/GameOptionsList.h"
#include "framework/screens/options/OptionsLook.h"

namespace keld {

namespace {

constexpr const char* kRestoreCodeTemplate = "optionsRestoreCode";
constexpr const char* kCouponPromptKey = "couponAlert";
constexpr const char* kLoadingPromptKey = "loading";
constexpr const char* kReportRule = "\n\n----------------------------\n\n";

TypedReference<Window>& helpWindowSlot() {
    static TypedReference<Window> slot;
    return slot;
}

// The data reset's flag and the store whose queue lowers it.
bool gDataResetRunning = false;
bool gDataResetListening = false;

void onDataResetFrame(Event*);

void stopDataResetWatch() {
    if (gDataResetListening) {
        GlobalEvents::removeEventListener(GlobalEvents::UPDATE_SCENE, FunctionFunctor<Event*>(&onDataResetFrame));
        gDataResetListening = false;
    }
    gDataResetRunning = false;
}

// The flag stays raised until the store has handed out what the reset
// granted again: the first frame whose queue is empty.
void onDataResetFrame(Event*) {
    if (IStore::getInstance()->queuedEventCount() == 0) stopDataResetWatch();
}

UILayer2D* accountTopLayer() {
    KeldApplication* application = KeldApplication::current();
    return application ? dynamic_cast<UILayer2D*>(application->topLayer()) : nullptr;
}

ScreenLook restoreCodeLook(std::string_view part) {
    return ScreenLook(kOptionsDocument, kOptionsLookScene, kRestoreCodeTemplate, part);
}

}  // namespace

// --- Process-wide values ---------------------------------------------------------------------------------

void GameOptionsList::setOptionsHelpWindow(Window* window) { helpWindowSlot().reset(window); }
Window* GameOptionsList::optionsHelpWindow() { return helpWindowSlot().get(); }
bool GameOptionsList::isDataResetRunning() { return gDataResetRunning; }

// --- Restore code ------------------------------------------------------------------------------------------

void GameOptionsList::pressRestoreCode() {
    if (!restoreCodeWindow.get()) {
        const SafeAreaBounds& bounds = safeAreaBounds();
        const float w = bounds.getWidth(), h = bounds.getHeight();
        const ScreenLook field = restoreCodeLook("field");
        auto* input = new InputTextField(1, w * 0.5f, h * 0.5f, w * field.number("share", 0.6f),
                                         field.number("h", 80.0f));
        input->setFont(int32_t(field.number("font", 1.0f)), int32_t(field.number("size", 30.0f)));
        input->setAppearance(int32_t(field.number("textColor", 2.0f)), int32_t(field.number("backgroundColor", 0.0f)),
                             int32_t(field.number("style", 0.0f)));
        input->setText("");
        auto* window = new InputTextFieldWindow(input);
        // Any code is accepted as typed.
        window->rejectBannedWords = 0;
        window->censorBannedWords = 0;
        window->setTitle("Enter restore code", restoreCodeLook("title").text("style", std::string()));
        window->addEventListener(Window::CLOSED, SpecificFunctor<GameOptionsList, Event*>(
                                                     this, &GameOptionsList::onRestoreCodeWindowClosed));
        if (UILayer2D* top = accountTopLayer()) top->addWindow(window);
        restoreCodeWindow.reset(window);
    }
    restoreCodeWindow->open(true, -1);
}

void GameOptionsList::onRestoreCodeEntered(Event*) {
    auto* window = dynamic_cast<InputTextFieldWindow*>(restoreCodeWindow.get());
    if (!window) return;
    const std::string code = window->getResult();
    if (code.empty()) return;
    setConfirmMessage(kCouponPromptKey, "Retrieving data from '" + escapeLabelArgument(code) + "'...");
    showPrompt(kCouponPromptKey);
    INetworking::getInstance()->redeemCode(code);
}

void GameOptionsList::onRedeemResult(Event* event) {
    if (!event || !specialButtons[kRestoreCode].get()) return;
    closeWindowNamed(kCouponPromptKey);
    if (event->type == INetworking::REDEEM_SUCCESS) {
        changed = true;
    } else if (event->type == INetworking::REDEEM_FAILED) {
        const Data* redeem = INetworking::getInstance()->data().find("redeem");
        const Data* message = redeem ? redeem->find("message") : nullptr;
        if (message) showAlert(escapeLabelArgument(message->text()));
    }
}

// --- Restore purchases ---------------------------------------------------------------------------------------

void GameOptionsList::listenToRestore(bool on) {
    const SpecificFunctor<GameOptionsList, Event*> done(this, &GameOptionsList::onRestoreDone);
    if (EventDispatcher* old = restoreStore_.get()) {
        old->removeEventListener(IStore::RESTORE_PURCHASES_FAILED_EVENT, done);
        old->removeEventListener(IStore::RESTORE_PURCHASES_FINISHED_EVENT, done);
    }
    restoreStore_.reset();
    if (!on) return;
    IStore* store = IStore::getInstance();
    store->addEventListener(IStore::RESTORE_PURCHASES_FAILED_EVENT, done);
    store->addEventListener(IStore::RESTORE_PURCHASES_FINISHED_EVENT, done);
    restoreStore_.reset(store);
}

void GameOptionsList::pressRestorePurchases() {
    listenToRestore(true);
    IStore::getInstance()->restorePurchases();
    showPrompt(kLoadingPromptKey);
}

void GameOptionsList::onRestorePurchasesDone(Event*) {
    listenToRestore(false);
    closeWindowNamed(kLoadingPromptKey);
}

// --- Data reset ------------------------------------------------------------------------------------------------

void GameOptionsList::confirmResetData() {
    showConfirm("This will permanently erase ALL saved data, including " + ICloud::getInstance()->getServiceName() +
                    " data. Are you sure you want to do this?",
                SpecificFunctor<GameOptionsList, void>(this, &GameOptionsList::resetData));
}

void GameOptionsList::resetData() {
    // 1-3.
    gDataResetRunning = true;
    const std::string name = Profile::currentPlayerName();
    IStore* store = IStore::getInstance();
    const std::map<std::string, int32_t> owned = store->getPurchaseCounts();
    // 4-6. The player's data starts afresh under the same name.
    DataManager::eraseAll();
    store->loadPurchaseCounts("");
    Profile::setName("");
    Profile::setName(name);
    // 7. What was bought is granted again.
    for (const auto& [productId, count] : owned) {
        if (count >= 1) store->dispatchPurchaseSuccess(productId, count, true, "", 0);
    }
    // 8. The cloud copy is replaced by the erased save in every case: a
    // reset that promised to erase it must not leave it behind.
    ICloud::getInstance()->requestUpload();
    // 9.
    if (KeldApplication* application = KeldApplication::current()) application->setState(KeldApplication::DEFAULT_STATE);
    // 10. The flag drops once the store has delivered the grants.
    if (!gDataResetListening) {
        GlobalEvents::addEventListener(GlobalEvents::UPDATE_SCENE, FunctionFunctor<Event*>(&onDataResetFrame));
        gDataResetListening = true;
    }
    erased = true;
}

// --- Help ------------------------------------------------------------------------------------------------------

void GameOptionsList::openHelpWindow() {
    if (Window* help = optionsHelpWindow()) help->open(true, -1);
}

// --- Bug report ------------------------------------------------------------------------------------------------

std::string GameOptionsList::bugReportBody() {
    IGameNetwork* network = IGameNetwork::instance();
    const std::string alias =
        network && network->isAuthenticated(false) ? network->getLocalPlayerAlias() : std::string("-");
    const Device* device = Device::instance();
    std::string body = "[" + getLabel(kLabelDescribeBug) + "]" + kReportRule + "Alias: " + alias + "\n" +
                       (device ? device->debugReport() : std::string()) + "\nCloud Connected: " +
                       (ICloud::getInstance()->isAvailable() ? "1" : "0");

    // Sorted by name in byte order.
    std::map<std::string, std::string> settings;
    if (IGraphics* graphics = graphicsInstance()) {
        for (const auto& [key, option] : graphics->visibleOptionsByName()) {
            if (!option) continue;
            GraphicsOptionChoice* choice = option->effectiveChoice();
            settings[option->getDefaultDisplayName()] = choice ? choice->getDefaultDisplayName() : std::string();
        }
    }
    char fps[32];
    std::snprintf(fps, sizeof fps, "%.0f", double(frameRate()));
    settings["FPS"] = fps;
    const Profile* profile = Profile::current();
    settings["Effects"] = profile && profile->effectsQuality != 0 ? "High" : "Low";
    std::string lines;
    for (const auto& [name, value] : settings) {
        if (!lines.empty()) lines += "\n";
        lines += name + ": " + value;
    }
    if (!lines.empty()) body += kReportRule + lines;
    return body;
}

bool GameOptionsList::sendBugReport() {
    INetworking* networking = INetworking::getInstance();
    if (!networking->canSendMail()) {
        showAlertLabel(kLabelNoMailAccount);
        return false;
    }
    const std::string body = bugReportBody();
    const Device* device = Device::instance();
    const std::string subject = "[BUG REPORT] " + (device ? device->appName : std::string()) + ", v" +
                                (device ? device->appVersion : std::string());
    // The attachment is the body, written whole before the mail goes.
    std::string attachment = INetworking::kBugReportAttachment;
    const std::string& folder = File::documentsDirectory();
    if (folder.empty() || !File::replaceFile(folder + attachment, body)) {
        logMessage("GameOptionsList::sendBugReport - Could not write %s; the report goes without it",
                   attachment.c_str());
        attachment.clear();
    }
    networking->sendSupportMail(subject, body, attachment);
    return true;
}

}  // namespace keld
