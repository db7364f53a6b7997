// The options' account and support flows: the restore code with its window
// and the server's answer, restoring purchases, the data reset with its
// grants, upload and flag, the help window and the bug report.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "OptionsFlowsSupport.h"
#include "engine/app/GameNetwork.h"
#include "engine/core/os/FrameClock.h"
#include "engine/files/FileLocations.h"
#include "engine/graphics/options/GraphicsOption.h"
#include "engine/graphics/options/GraphicsOptionSet.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/localisation/Labels.h"
#include "engine/ui/text/InputTextField.h"
#include "engine/ui/windows/InputTextFieldWindow.h"
#include "platform/linux/store/LocalStore.h"
#include "support/LogCapture.h"
#include "support/StoreTestSupport.h"
#include "support/TestFolder.h"

namespace keld::testing {
namespace {

using Texts = std::vector<std::string>;
using linux_platform::LocalStore;

class OptionsAccountFlowsTest : public OptionsFlowsTest {
protected:
    void SetUp() override {
        OptionsFlowsTest::SetUp();
        folder = freshTestFolder("keld_options_account");
        LocalStore::resetProcessValues();
        store = new LocalStore(folder.string() + "/");
        store->setPaymentsMode(LocalStore::kPaymentsApprove);
        IStore::setInstance(store);
        events.listenTo(*store);
    }
    void TearDown() override {
        OptionsFlowsTest::TearDown();
        LocalStore::resetProcessValues();
        File::setDocumentsDirectory("");
        std::filesystem::remove_all(folder);
    }
    // The restore-code window of the list, a code typed and accepted.
    void enterCode(GameOptionsList& list, const std::string& code) {
        auto* window = dynamic_cast<InputTextFieldWindow*>(list.restoreCodeWindow.get());
        ASSERT_NE(window, nullptr);
        window->result = code;
        window->close(false);
        frames().run(0.5);
    }

    std::filesystem::path folder;
    LocalStore* store = nullptr;
    test::StoreEventLog events;
};

TEST_F(OptionsAccountFlowsTest, TheRestoreCodeWindowIsMadeOnceAndSendsTheCodeAsTyped) {
    GameOptionsList* list = addFlowList();
    press(*list, "Restore Code");
    frames().run(0.5);
    auto* window = dynamic_cast<InputTextFieldWindow*>(list->restoreCodeWindow.get());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isOpen());
    EXPECT_EQ(window->rejectBannedWords, 0) << "any code is accepted";
    const InputTextField* field = window->getInputField();
    ASSERT_NE(field, nullptr);
    const float w = safeAreaBounds().getWidth(), h = safeAreaBounds().getHeight();
    EXPECT_EQ(field->alignment, 1);
    EXPECT_FLOAT_EQ(field->x, w * 0.5f);
    // The window raises the field above the keyboard; its height stays.
    (void)h;
    EXPECT_FLOAT_EQ(field->width, w * 0.6f);
    EXPECT_FLOAT_EQ(field->height, 80.0f);
    EXPECT_EQ(field->fontIndex, 1);
    EXPECT_EQ(field->fontSize, 30);
    EXPECT_EQ(field->textColor, 2);
    EXPECT_EQ(field->backgroundColor, 0);

    // Nothing typed: nothing sent, no prompt.
    enterCode(*list, "");
    EXPECT_TRUE(networking->codes.empty());
    EXPECT_TRUE(shown().empty());

    press(*list, "Restore Code");
    frames().run(0.5);
    EXPECT_EQ(list->restoreCodeWindow.get(), window) << "made once";
    enterCode(*list, "AB12");
    EXPECT_EQ(networking->codes, Texts{"AB12"});
    EXPECT_EQ(shown(), Texts{"Retrieving data from 'AB12'..."});

    // Any bytes go to the service unchanged; the prompt shows them as text.
    closeWindowNamed("couponAlert");
    frames().run(1.0);
    const std::string odd = "\xC3\xA9[[Jump]]%s%n[{red}]";
    press(*list, "Restore Code");
    frames().run(0.5);
    enterCode(*list, odd);
    EXPECT_EQ(networking->codes.back(), odd);
    EXPECT_EQ(shown(), Texts{"Retrieving data from '\xC3\xA9((Jump))%s%n({red})'..."});
}

TEST_F(OptionsAccountFlowsTest, TheRedeemAnswerClosesThePromptAndMarksOrExplains) {
    struct Case {
        const char* name;
        int event;
        std::string message;
        bool changed;
        Texts alerts;
    };
    const Case cases[] = {
        {"accepted", INetworking::REDEEM_SUCCESS, "", true, {}},
        {"refused", INetworking::REDEEM_FAILED, "Nope", false, {"Nope"}},
        {"refused with markup", INetworking::REDEEM_FAILED, "Bad [{code}] %s", false, {"Bad ({code}) %s"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameOptionsList* list = addFlowList();
        press(*list, "Restore Code");
        frames().run(0.5);
        enterCode(*list, "AB12");
        list->changed = false;
        networking->data().child("redeem").child("message").setText(c.message);
        networking->dispatchEvent(c.event);
        frames().run(1.0);
        EXPECT_EQ(list->changed, c.changed);
        EXPECT_EQ(shown(), c.alerts) << "the prompt closed";
        dismiss();
        list->destroy();
        deleteDeferredObjects();
    }
}

TEST_F(OptionsAccountFlowsTest, ARedeemAnswerToAListWithoutARestoreCodeButtonChangesNothing) {
    auto* list = addList(460.0f, 250.0f);
    list->addHelpRow("Help", "VIEW");
    setConfirmMessage("couponAlert", "Retrieving data from 'AB12'...");
    showPrompt("couponAlert");
    frames().run(0.5);
    networking->dispatchEvent(INetworking::REDEEM_SUCCESS);
    frames().run(1.0);
    EXPECT_FALSE(list->changed);
    EXPECT_EQ(shown(), Texts{"Retrieving data from 'AB12'..."});
}

TEST_F(OptionsAccountFlowsTest, RestoringPurchasesShowsLoadingUntilTheStoreAnswers) {
    // Only the list listens to the store here.
    store->removeEventListenersOf(&events);
    GameOptionsList* list = addFlowList();
    press(*list, "Purchases");
    frames().run(0.5);
    EXPECT_EQ(shown(), Texts{"Loading..."});
    EXPECT_TRUE(store->hasEventListener(IStore::RESTORE_PURCHASES_FINISHED_EVENT));
    // No products here: the store answers with a failed restore.
    store->mainThreadUpdate();
    frames().run(1.0);
    EXPECT_TRUE(shown().empty());
    EXPECT_FALSE(store->hasEventListener(IStore::RESTORE_PURCHASES_FINISHED_EVENT));
    EXPECT_FALSE(store->hasEventListener(IStore::RESTORE_PURCHASES_FAILED_EVENT));
}

// The reset flag as the purchase completion would read it, per success.
struct ResetFlagProbe : ReferenceObject {
    std::vector<bool> seen;
    void onSuccess(Event*) { seen.push_back(GameOptionsList::isDataResetRunning()); }
};

TEST_F(OptionsAccountFlowsTest, ADataResetErasesGrantsAgainUploadsAndRestarts) {
    struct Case {
        const char* name;
        std::map<std::string, int32_t> owned;
        Texts grants;
    };
    const Case cases[] = {
        {"two products owned", {{"A", 2}, {"B", 1}, {"C", 0}}, {"1233 A x2 r1 t0", "1233 B x1 r1 t0"}},
        {"nothing owned", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetFlagProbe probe;
        store->addEventListener(IStore::PURCHASE_PRODUCT_SUCCESS_EVENT,
                                SpecificFunctor(&probe, &ResetFlagProbe::onSuccess));
        store->purchaseCounts = c.owned;
        DataManager::setValue("gold", "12", Profile::sectionOf("ann"));
        events.lines.clear();
        cloud->calls.clear();
        auto* app = dynamic_cast<FlowApplication*>(application);
        ASSERT_NE(app, nullptr);
        app->requested.clear();

        GameOptionsList* list = addFlowList();
        list->changed = true;
        press(*list, "Reset Data");
        frames().run(0.5);
        ConfirmWindow* confirm = openConfirm();
        ASSERT_NE(confirm, nullptr);
        EXPECT_EQ(confirm->getMessage(),
                  "This will permanently erase ALL saved data, including Cloud data. Are you sure you want to do "
                  "this?");
        confirm->confirm();
        EXPECT_TRUE(GameOptionsList::isDataResetRunning());
        EXPECT_EQ(DataManager::getValue("gold", Profile::sectionOf("ann")), "") << "erased";
        EXPECT_EQ(Profile::currentPlayerName(), "ann") << "the name kept";
        EXPECT_EQ(cloud->calls, Texts{"requestUpload"}) << "the cloud copy goes too";
        EXPECT_EQ(app->requested, std::vector<int>{KeldApplication::DEFAULT_STATE});
        EXPECT_FALSE(list->hasChanges());

        frames().step(2);
        EXPECT_EQ(events.lines, c.grants);
        // Raised while the store handed out the grants, lowered after.
        EXPECT_EQ(probe.seen, std::vector<bool>(c.grants.size(), true));
        EXPECT_FALSE(GameOptionsList::isDataResetRunning());
        store->removeEventListenersOf(&probe);
        frames().run(1.0);
        const int savesBefore = calls.saves;
        list->destroy();
        deleteDeferredObjects();
        EXPECT_EQ(calls.saves, savesBefore) << "an erased list saves nothing";
    }
}

TEST_F(OptionsAccountFlowsTest, HelpOpensTheRegisteredWindowWithoutAnnouncing) {
    GameOptionsList* list = addFlowList();
    EventLog log;
    log.listen(*list);
    press(*list, "Help");
    frames().run(0.5);
    EXPECT_EQ(log.count(GameOptionsList::OPTION_CHANGED), 0u);
    EXPECT_TRUE(shown().empty());

    auto* help = new Window();
    help->setSize(100.0f, 100.0f);
    uiLayer->addWindow(help);
    GameOptionsList::setOptionsHelpWindow(help);
    press(*list, "Help");
    frames().run(0.5);
    EXPECT_TRUE(help->isOpen());
    EXPECT_EQ(log.count(GameOptionsList::OPTION_CHANGED), 0u);
    help->close(false);
}

TEST_F(OptionsAccountFlowsTest, ABugReportWithoutMailExplainsAndLeavesTheButtonPressed) {
    networking->canMail = false;
    GameOptionsList* list = addFlowList();
    EventLog log;
    log.listen(*list);
    LabelToggle* button = press(*list, GameOptionsList::kBugReportLabel);
    frames().run(0.5);
    EXPECT_EQ(shown(), Texts{getLabel(GameOptionsList::kLabelNoMailAccount)});
    EXPECT_EQ(shown(), Texts{"You must sign this device into an email account to send a bug report."});
    EXPECT_EQ(log.count(GameOptionsList::OPTION_CHANGED), 0u);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isOn()) << "not set back";
    EXPECT_EQ(networking->mails, 0);
}

class BugReportTest : public OptionsAccountFlowsTest {
protected:
    void SetUp() override {
        OptionsAccountFlowsTest::SetUp();
        GraphicsOptionSet& options = graphics().graphicsOptions;
        options.hideAll();
        GraphicsOption* shadows = options.addNamed("test_report_shadows", "Shadows");
        shadows->addChoiceNamed("Low", "0");
        shadows->addChoiceNamed("High", "1");
        shadows->selectIndex(1);
        GraphicsOption* smoothing = options.addNamed("test_report_aa", "Anti-aliasing");
        smoothing->addChoiceNamed("Off", "0");
        smoothing->addChoiceNamed("On", "1");
        smoothing->selectIndex(0);
        options.show("test_report_shadows");
        options.show("test_report_aa");
        frames().setRate(60.0f);
        profile->effectsQuality = 2;
        // Longer than any fixed buffer a format would have cut it to.
        device.report = "OS: test\n" + std::string(3000, 'r');
        File::setDocumentsDirectory(folder.string());
    }
    void TearDown() override {
        graphics().graphicsOptions.hideAll();
        OptionsAccountFlowsTest::TearDown();
    }
    std::string expectedBody() const {
        return "[" + getLabel(GameOptionsList::kLabelDescribeBug) +
               "]\n\n----------------------------\n\nAlias: -\n" + device.report +
               "\nCloud Connected: 1\n\n----------------------------\n\n"
               "Anti-aliasing: Off\nEffects: High\nFPS: 60\nShadows: High";
    }
};

TEST_F(BugReportTest, TheReportIsWholeSortedAndWrittenBesideTheMail) {
    GameOptionsList* list = addFlowList();
    EventLog log;
    log.listen(*list);
    press(*list, GameOptionsList::kBugReportLabel);
    ASSERT_EQ(networking->mails, 1);
    EXPECT_EQ(networking->subject, "[BUG REPORT] Skarnveld, v1.2");
    EXPECT_EQ(networking->body, expectedBody());
    EXPECT_EQ(networking->attachment, "bug_report.txt");
    std::ifstream in(folder / "bug_report.txt", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), expectedBody());
    EXPECT_EQ(log.count(GameOptionsList::OPTION_CHANGED), 1u);
}

TEST_F(BugReportTest, AReportThatCannotBeWrittenGoesWithoutItsAttachment) {
    // A file where the documents folder should be.
    const std::filesystem::path blocked = folder / "blocked";
    std::ofstream(blocked) << "x";
    File::setDocumentsDirectory((blocked / "documents").string());
    GameOptionsList* list = addFlowList();
    test::LogCapture log;
    press(*list, GameOptionsList::kBugReportLabel);
    ASSERT_EQ(networking->mails, 1);
    EXPECT_EQ(networking->attachment, "");
    EXPECT_EQ(networking->body, expectedBody());
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(BugReportTest, ASignedInPlayerGivesTheAliasOfTheNetwork) {
    auto* network = new test::RecordingGameNetwork();
    network->authenticated = true;
    IGameNetwork::setInstance(network);
    const std::string alias = network->getLocalPlayerAlias();
    EXPECT_NE(GameOptionsList::bugReportBody().find("\n\nAlias: " + alias + "\n"), std::string::npos);
    EXPECT_EQ(network->calls.front(), "isAuthenticated 0");
    IGameNetwork::resetInstance();
}

}  // namespace
}  // namespace keld::testing
