#pragma once
// What the tests of the options' cloud, account and support flows share: the
// options rig with a real TopLayer (its alerts and prompts show the texts a
// player reads), the built-in English labels, a device "Tess", a cloud named
// "Cloud" and a networking service whose answers the test switches, and a
// list with every special row.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OptionsTestSupport.h"
#include "engine/app/Cloud.h"
#include "engine/app/Device.h"
#include "engine/app/KeldApplication.h"
#include "engine/app/Networking.h"
#include "engine/app/Store.h"
#include "engine/localisation/BuiltInLabels.h"
#include "engine/localisation/Languages.h"
#include "engine/ui/windows/AlertWindow.h"
#include "engine/ui/windows/ConfirmWindow.h"
#include "engine/ui/windows/TopLayer.h"

namespace keld::testing {

// A cloud with switches: reachable, enabled and its document open unless
// the test says otherwise. Calls: "init", "requestUpload",
// "promptForTransfer".
class FlowCloud : public ICloud {
public:
    FlowCloud() {
        enabled = true;
        documentOpened = true;
    }
    bool available = true;
    bool acceptUpload = true;
    bool offersTransfer = false;
    std::vector<std::string> help;
    std::vector<std::string> calls;

    void init() override { calls.push_back("init"); }
    bool isAvailable() override { return available; }
    bool supportsAutoSync() override { return true; }
    bool requestUpload() override {
        calls.push_back("requestUpload");
        return acceptUpload;
    }
    bool promptForTransfer() override {
        calls.push_back("promptForTransfer");
        return offersTransfer;
    }
    std::string getHelpText(int kind) override {
        return kind >= 0 && size_t(kind) < help.size() ? help[size_t(kind)] : std::string();
    }
    std::string getLastSyncDateText() override { return "12/01 at 09:30"; }
    std::string getServiceName() override { return "Cloud"; }
    bool listening() const { return hasEventListener(UPLOAD_FAILED) || hasEventListener(UPLOAD_DONE); }
};

// Mail when `canMail`; keeps the redeemed codes and the mail handed over.
class FlowNetworking : public INetworking {
public:
    bool canMail = true;
    std::vector<std::string> codes;
    int mails = 0;
    std::string subject, body, attachment;

    bool canSendMail() override { return canMail; }
    void composeMail(const std::string&, const std::string& mailSubject, const std::string& mailBody,
                     const std::string& mailAttachment) override {
        ++mails;
        subject = mailSubject;
        body = mailBody;
        attachment = mailAttachment;
    }
    void redeemCode(const std::string& code) override { codes.push_back(code); }
};

// Its report as the test sets it.
class FlowDevice : public Device {
public:
    std::string report = "OS: test";
    std::string debugReport() const override { return report; }
};

// Keeps the state requests instead of switching.
class FlowApplication : public KeldApplication {
public:
    std::vector<int> requested;
    bool setState(int state) override {
        requested.push_back(state);
        return true;
    }
};

class OptionsFlowsTest : public OptionsTest {
protected:
    KeldApplication* makeApplication() override { return new FlowApplication(); }
    void SetUp() override {
        OptionsTest::SetUp();
        registerBuiltInLabels();
        previousDevice_ = Device::instance();
        device.deviceName = "Tess";
        device.appName = "Skarnveld";
        device.appVersion = "1.2";
        Device::setInstance(&device);
        topLayer = new TopLayer();
        topLayer->rotatePromptEnabled = false;
        application->setTopLayer(topLayer);
        cloud = new FlowCloud();
        ICloud::setInstance(cloud);
        networking = new FlowNetworking();
        INetworking::setInstance(networking);
    }
    void TearDown() override {
        for (const TypedReference<Window>& window : topLayer->getWindows()) {
            if (Window* live = window.get(); live && live->isOpen()) live->close(false);
        }
        GameOptionsList::setOptionsHelpWindow(nullptr);
        OptionsTest::TearDown();
        INetworking::resetInstance();
        IStore::resetInstance();
        Device::setInstance(previousDevice_);
        resetLocalization();
    }

    // A list with every special row; the troubleshooting row only when asked.
    GameOptionsList* addFlowList(bool troubleshooting = true) {
        auto* list = addList(460.0f, 250.0f);
        list->addToggleRow(GameOptionsList::kAutoCloudLabel, "OFF", "ON", &autoCloud);
        list->addCloudUploadRow("Upload", "TO CLOUD");
        list->addCloudDownloadRow("Download", "FROM CLOUD");
        if (troubleshooting) list->addTroubleshootingRow("Troubleshooting", "VIEW");
        list->addRestoreCodeRow("Restore Code", "ENTER");
        list->addRestorePurchasesRow("Purchases", "RESTORE");
        list->addResetDataRow("Reset Data", "RESET");
        list->addHelpRow("Help", "VIEW");
        list->addButtonRow(GameOptionsList::kBugReportLabel, "SEND", "SEND", false);
        return list;
    }
    // The row's widget pressed, as a tap would.
    static LabelToggle* press(GameOptionsList& list, const std::string& label) {
        auto* toggle = dynamic_cast<LabelToggle*>(list.widgets[label].get());
        EXPECT_NE(toggle, nullptr) << label;
        if (toggle) toggle->toggle();
        return toggle;
    }
    // The messages of the top layer's open alerts, closing ones left out.
    std::vector<std::string> shown() const {
        std::vector<std::string> texts;
        for (const TypedReference<Window>& window : topLayer->getWindows()) {
            auto* alert = dynamic_cast<AlertWindow*>(window.get());
            if (alert && alert->isOpen() && !alert->isClosing()) texts.push_back(alert->getMessage());
        }
        return texts;
    }
    ConfirmWindow* openConfirm() const {
        for (const TypedReference<Window>& window : topLayer->getWindows()) {
            auto* confirm = dynamic_cast<ConfirmWindow*>(window.get());
            if (confirm && confirm->isOpen() && !confirm->isClosing()) return confirm;
        }
        return nullptr;
    }
    void answer(bool yes) {
        ConfirmWindow* confirm = openConfirm();
        ASSERT_NE(confirm, nullptr);
        if (yes) confirm->confirm();
        else confirm->cancel();
        frames().run(1.0);
    }
    // The open alert dismissed, as its button would.
    void dismiss() {
        for (const TypedReference<Window>& window : topLayer->getWindows()) {
            auto* alert = dynamic_cast<AlertWindow*>(window.get());
            if (alert && alert->isOpen() && !alert->isClosing()) {
                alert->close(true);
                break;
            }
        }
        frames().run(1.0);
    }

    FlowDevice device;
    TopLayer* topLayer = nullptr;
    FlowCloud* cloud = nullptr;
    FlowNetworking* networking = nullptr;
    int32_t autoCloud = 0;

private:
    Device* previousDevice_ = nullptr;
};

}  // namespace keld::testing
