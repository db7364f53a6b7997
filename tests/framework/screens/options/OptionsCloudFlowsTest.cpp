// The options' cloud flows: the problem alerts, the upload with its
// confirmation and events, the download offer, the troubleshooting texts one
// after another and the automatic-sync toggle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OptionsFlowsSupport.h"
#include "engine/core/object/Event.h"

namespace keld::testing {
namespace {

using Texts = std::vector<std::string>;

const std::string kLongCloudText =
    "There was a problem accessing Cloud. Please make sure Documents and Data in your device's Cloud settings is "
    "set to On, restart your device, and try again.";
const std::string kShortCloudText = "There was a problem accessing Cloud. Use the Troubleshooting button for more help.";

class OptionsCloudFlowsTest : public OptionsFlowsTest {
protected:
    // The upload pressed and confirmed.
    void startUpload(GameOptionsList& list) {
        press(list, "Upload");
        frames().run(0.5);
        answer(true);
    }
};

TEST_F(OptionsCloudFlowsTest, AFailingCheckStopsTheUploadWithItsAlert) {
    struct Case {
        const char* name;
        bool available, enabled, opened, troubleshooting;
        std::string alert;
    };
    const Case cases[] = {
        {"not connected", false, false, false, true, "Cloud could not be accessed from this device."},
        {"not enabled", true, false, false, true, "Cloud is not enabled."},
        {"not accessible, troubleshooting row", true, true, false, true, kShortCloudText},
        {"not accessible, no troubleshooting row", true, true, false, false, kLongCloudText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cloud->available = c.available;
        cloud->enabled = c.enabled;
        cloud->documentOpened = c.opened;
        cloud->calls.clear();
        GameOptionsList* list = addFlowList(c.troubleshooting);
        press(*list, "Upload");
        frames().run(0.5);
        EXPECT_EQ(shown(), Texts{c.alert});
        EXPECT_EQ(openConfirm(), nullptr);
        EXPECT_EQ(cloud->calls, Texts{"init"});
        dismiss();
        list->destroy();
        deleteDeferredObjects();
    }
}

TEST_F(OptionsCloudFlowsTest, NoToTheConfirmationStartsNothing) {
    GameOptionsList* list = addFlowList();
    press(*list, "Upload");
    frames().run(0.5);
    ConfirmWindow* confirm = openConfirm();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->getMessage(),
              "This will upload your local data to Cloud, overwriting what is currently there. Are you sure you want "
              "to do this?");
    answer(false);
    EXPECT_EQ(cloud->calls, Texts{"init"});
    EXPECT_FALSE(cloud->listening());
    EXPECT_TRUE(shown().empty());
}

TEST_F(OptionsCloudFlowsTest, AnAcceptedUploadShowsItsPromptUntilTheCloudAnswers) {
    struct Case {
        const char* name;
        int event;
        std::string alert;
    };
    const Case cases[] = {
        {"done", ICloud::UPLOAD_DONE, "Local data sent to Cloud on 12/01 at 09:30 by 'Tess'."},
        {"failed", ICloud::UPLOAD_FAILED, "There was a problem uploading the data to Cloud, please try again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameOptionsList* list = addFlowList();
        startUpload(*list);
        EXPECT_EQ(shown(), Texts{"Uploading..."});
        EXPECT_TRUE(cloud->listening());
        cloud->dispatchEvent(c.event);
        frames().run(1.0);
        EXPECT_EQ(shown(), Texts{c.alert});
        EXPECT_FALSE(cloud->listening());
        // A late second answer finds nobody listening.
        dismiss();
        cloud->dispatchEvent(c.event);
        frames().run(1.0);
        EXPECT_TRUE(shown().empty());
        list->destroy();
        deleteDeferredObjects();
    }
}

TEST_F(OptionsCloudFlowsTest, ARefusedUploadShowsOnlyAFailingCheckAndStopsListening) {
    cloud->acceptUpload = false;
    GameOptionsList* list = addFlowList();
    startUpload(*list);
    EXPECT_EQ(cloud->calls, (Texts{"init", "requestUpload"}));
    EXPECT_TRUE(shown().empty()) << "every check passes: no alert, no prompt";
    EXPECT_FALSE(cloud->listening());

    // The document closed meanwhile: the long text, with the troubleshooting row there.
    press(*list, "Upload");
    frames().run(0.5);
    cloud->documentOpened = false;
    answer(true);
    EXPECT_EQ(shown(), Texts{kLongCloudText});
    EXPECT_FALSE(cloud->listening());
}

TEST_F(OptionsCloudFlowsTest, TheListStopsListeningWhenDestroyedDuringAnUpload) {
    GameOptionsList* list = addFlowList();
    startUpload(*list);
    ASSERT_TRUE(cloud->listening());
    list->destroy();
    deleteDeferredObjects();
    EXPECT_FALSE(cloud->listening());
}

TEST_F(OptionsCloudFlowsTest, DownloadLeavesTheOfferToTheCloudElseShowsTheFailingCheck) {
    struct Case {
        const char* name;
        bool offers, enabled;
        Texts alerts;
    };
    const Case cases[] = {
        {"the cloud offers its copy", true, true, {}},
        {"no offer, not enabled", false, false, {"Cloud is not enabled."}},
        {"no offer, every check passes", false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cloud->offersTransfer = c.offers;
        cloud->enabled = c.enabled;
        cloud->lastSeenDocumentDate = 1234.0;
        cloud->calls.clear();
        GameOptionsList* list = addFlowList();
        press(*list, "Download");
        frames().run(0.5);
        EXPECT_EQ(cloud->calls, (Texts{"init", "promptForTransfer"}));
        EXPECT_EQ(cloud->lastSeenDocumentDate.load(), -1.0) << "the offer is forced";
        EXPECT_EQ(shown(), c.alerts);
        dismiss();
        list->destroy();
        deleteDeferredObjects();
    }
}

TEST_F(OptionsCloudFlowsTest, TroubleshootingTextsFollowEachOtherAndStartAgain) {
    cloud->help = {"Text A", "Text B"};
    GameOptionsList* list = addFlowList();
    press(*list, "Troubleshooting");
    frames().run(0.5);
    EXPECT_EQ(shown(), Texts{"Text A"});
    dismiss();
    EXPECT_EQ(shown(), Texts{"Text B"});
    dismiss();
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(list->troubleshootingStep, 0);
    press(*list, "Troubleshooting");
    frames().run(0.5);
    EXPECT_EQ(shown(), Texts{"Text A"});
    // Another alert closing later does not move the sequence on.
    list->destroy();
    deleteDeferredObjects();
    dismiss();
    EXPECT_TRUE(shown().empty());
}

TEST_F(OptionsCloudFlowsTest, TheAutomaticToggleChecksTheCloudBeforeSwitchingOn) {
    struct Case {
        const char* name;
        int32_t start;
        bool enabled;
        int32_t setting;
        bool modes;
        std::string alert;
    };
    const Case cases[] = {
        {"on, not enabled", 0, false, 0, false, "Cloud is not enabled."},
        {"on, every check passes", 0, true, 1, true,
         "Local data will upload to Cloud every few minutes and changes will be automatically detected from other "
         "devices."},
        {"off", 1, true, 0, false,
         "Use the Upload To and Download From cloud buttons below this option to upload or download data to/from "
         "Cloud."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cloud->enabled = c.enabled;
        autoCloud = c.start;
        GameOptionsList* list = addFlowList();
        LabelToggle* toggle = press(*list, GameOptionsList::kAutoCloudLabel);
        frames().run(0.5);
        EXPECT_EQ(autoCloud, c.setting);
        ASSERT_NE(toggle, nullptr);
        EXPECT_EQ(toggle->isOn(), c.setting != 0);
        EXPECT_EQ(cloud->getAutoUpload(), c.modes);
        EXPECT_EQ(cloud->getAutoDownload(), c.modes);
        EXPECT_EQ(shown(), Texts{c.alert});
        dismiss();
        list->destroy();
        deleteDeferredObjects();
    }
}

}  // namespace
}  // namespace keld::testing
