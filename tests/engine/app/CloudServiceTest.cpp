// The cloud save seam: the default answers that no cloud exists and sends
// nothing; a platform instance is asked for an upload after each save of the
// current profile only when the player's automatic option is on and no
// periodic upload runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/Cloud.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/object/Reference.h"
#include "engine/data/DataManager.h"
#include "engine/data/Profile.h"

namespace keld {
namespace {

struct CloudEventTally : ReferenceObject {
    std::vector<int> seen;
    void onEvent(Event* event) { seen.push_back(event->type); }
    void listen(ICloud& cloud) {
        for (int id = ICloud::PROMPT_SHOWN; id <= ICloud::UPLOAD_DUE; ++id)
            cloud.addEventListener(id, SpecificFunctor(this, &CloudEventTally::onEvent));
    }
    void stop(ICloud& cloud) {
        for (int id = ICloud::PROMPT_SHOWN; id <= ICloud::UPLOAD_DUE; ++id)
            cloud.removeEventListener(id, SpecificFunctor(this, &CloudEventTally::onEvent));
    }
};

// A platform instance that answers upload requests and counts them.
struct UploadCountingCloud : ICloud {
    bool autoSync = true;
    int requests = 0;
    bool supportsAutoSync() override { return autoSync; }
    bool requestUpload() override {
        ++requests;
        return true;
    }
};

TEST(CloudService, TheDefaultAnswersNoCloudAndSendsNothing) {
    ICloud::resetInstance();
    ICloud* cloud = ICloud::getInstance();
    ASSERT_EQ(cloud, ICloud::getDefault());
    EXPECT_FALSE(ICloud::isImplemented());
    CloudEventTally tally;
    tally.listen(*cloud);

    cloud->init();
    cloud->addCloudFile("extra.rk");
    cloud->removeCloudFile("extra.rk");
    EXPECT_FALSE(cloud->eraseFileFromCloud("extra.rk"));
    EXPECT_FALSE(cloud->isAvailable());
    EXPECT_FALSE(cloud->requestUpload());
    EXPECT_FALSE(cloud->promptForTransfer());
    EXPECT_FALSE(cloud->supportsAutoSync());
    EXPECT_EQ(cloud->getServiceName(), "Cloud");
    EXPECT_EQ(cloud->getHelpText(0), "");
    EXPECT_EQ(cloud->getLastSyncDateText(), "");
    EXPECT_EQ(cloud->getDocumentDateText(), "");
    EXPECT_EQ(cloud->getDocumentDeviceName(), "");
    EXPECT_EQ(cloud->getUploadInterval(), 0.0f);
    GlobalEvents::dispatchEvent(GlobalEvents::TEST_INTERFACES);
    EXPECT_EQ(ICloud::getInstance(), ICloud::getDefault()) << "the test listener installs nothing";
    EXPECT_TRUE(tally.seen.empty());
    tally.stop(*cloud);
}

TEST(CloudService, StartingValuesAndEventIds) {
    const ICloud cloud;
    EXPECT_FALSE(cloud.autoUpload);
    EXPECT_FALSE(cloud.autoDownload);
    EXPECT_EQ(cloud.uploadTimer, 0.0f);
    EXPECT_EQ(cloud.promptTimer, 0.0f);
    EXPECT_FALSE(cloud.enabled);
    EXPECT_FALSE(cloud.busy);
    EXPECT_FALSE(cloud.documentOpened);
    EXPECT_FALSE(cloud.transferAccepted);
    EXPECT_TRUE(cloud.restartAfterTransfer);
    EXPECT_TRUE(cloud.periodicPromptCheck);
    EXPECT_TRUE(cloud.periodicUpload);
    EXPECT_EQ(cloud.uploadInterval, 0);
    EXPECT_EQ(cloud.lastSeenDocumentDate, 0.0);
    EXPECT_FALSE(cloud.promptWindow);
    const std::vector<int> ids = {ICloud::PROMPT_SHOWN,  ICloud::TRANSFER_DONE,    ICloud::UPLOAD_FAILED,
                                  ICloud::UPLOAD_DONE,   ICloud::DOWNLOAD_STARTED, ICloud::DOWNLOAD_FAILED,
                                  ICloud::UPLOAD_DUE};
    EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
}

TEST(CloudService, AnInstalledInstanceIsImplementedAndLetsGoOfThePrompt) {
    ReferenceObject prompt;
    auto* cloud = new ICloud();
    cloud->promptWindow = &prompt;
    ICloud::setInstance(cloud);
    EXPECT_TRUE(ICloud::isImplemented());
    EXPECT_TRUE(prompt.isReferenced());
    ICloud::resetInstance();
    EXPECT_FALSE(ICloud::isImplemented());
    EXPECT_FALSE(prompt.isReferenced()) << "the destroyed service still points at the window";
    ICloud::resetInstance();  // the default current: nothing to delete
    EXPECT_EQ(ICloud::getInstance(), ICloud::getDefault());
}

TEST(CloudService, AProfileSaveAsksForAnUploadOnlyWhenAutomaticWithoutPeriodicUploads) {
    DataManager::setBackgroundSave(false);
    Profile::setSingleton(new Profile);
    struct Case {
        bool autoSync;
        bool automatic;
        int interval;
        int requests;
    };
    const Case cases[] = {
        {true, true, 0, 1},    // every save uploads
        {true, true, -3, 1},   // at most 0: the same
        {true, true, 60, 0},   // the periodic upload does it instead
        {true, false, 0, 0},   // the player chose manual uploads
        {false, true, 0, 0},   // the platform offers no automatic option
    };
    for (const Case& c : cases) {
        auto* cloud = new UploadCountingCloud();
        cloud->autoSync = c.autoSync;
        cloud->setAutoUpload(c.automatic);
        cloud->uploadInterval = c.interval;
        ICloud::setInstance(cloud);
        ASSERT_TRUE(Profile::saveCurrent());
        EXPECT_EQ(cloud->requests, c.requests) << c.autoSync << c.automatic << " " << c.interval;
    }
    ICloud::resetInstance();
    EXPECT_TRUE(Profile::saveCurrent()) << "the default refuses quietly";
    Profile::setSingleton(nullptr);
    DataManager::eraseAll();
    DataManager::setBackgroundSave(true);
}

}  // namespace
}  // namespace keld
