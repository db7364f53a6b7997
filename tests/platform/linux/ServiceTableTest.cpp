// The registration table: each service of this machine installed on its
// creation event and removed on its tear-down event, only the rows a plug-in
// asks for, all of them gone with the plug-in; and the account folder the
// records of the store, the cloud and the secure values are kept in.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "PlatformTestSupport.h"
#include "engine/app/Cloud.h"
#include "engine/app/Networking.h"
#include "engine/app/NotificationServices.h"
#include "engine/app/Reachability.h"
#include "engine/app/Store.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/data/DataManager.h"
#include "engine/data/SaveStore.h"
#include "engine/input/GamePad.h"
#include "engine/network/IGameService.h"
#include "engine/sound/ISoundEngine.h"
#include "engine/sound/IMediaPlayer.h"
#include "engine/sound/ISoundLoader.h"
#include "platform/linux/HeadlessPlugin.h"
#include "platform/linux/LinuxSoundLoader.h"
#include "platform/linux/SdlGamePads.h"
#include "platform/linux/ServiceTable.h"
#include "platform/linux/cloud/LocalCloud.h"
#include "platform/linux/gameservice/LocalGameService.h"
#include "platform/linux/gameservice/LocalGameServiceInstall.h"
#include "platform/linux/media/LinuxMediaPlayer.h"
#include "platform/linux/media/Movie.h"
#include "platform/linux/notifications/LocalNotificationServices.h"
#include "platform/linux/online/LinuxNetworking.h"
#include "platform/linux/online/LinuxReachability.h"
#include "platform/linux/store/LocalStore.h"

namespace keld::linux_platform {
namespace {

struct ExpectedRow {
    const char* name;
    int removedOn;
    std::function<bool()> installed;
};

const std::vector<ExpectedRow>& expectedRows() {
    static const std::vector<ExpectedRow> rows = {
        {"networking", GlobalEvents::QUIT, [] { return dynamic_cast<LinuxNetworking*>(INetworking::getInstance()); }},
        {"reachability", GlobalEvents::QUIT,
         [] { return dynamic_cast<LinuxReachability*>(IReachability::getInstance()); }},
        {"store", GlobalEvents::APPLICATION_DESTROYED, [] { return dynamic_cast<LocalStore*>(IStore::getInstance()); }},
        {"cloud", GlobalEvents::APPLICATION_DESTROYED, [] { return dynamic_cast<LocalCloud*>(ICloud::getInstance()); }},
        {"notifications", GlobalEvents::APPLICATION_DESTROYING,
         [] { return dynamic_cast<LocalNotificationServices*>(INotificationServices::getInstance()); }},
        {"sound loader", GlobalEvents::QUIT, [] { return dynamic_cast<LinuxSoundLoader*>(ISoundLoader::current()); }},
        {"movie", GlobalEvents::APPLICATION_DESTROYING, [] { return movieModuleInstalled(); }},
        {"media player", GlobalEvents::APPLICATION_DESTROYED,
         [] { return dynamic_cast<LinuxMediaPlayer*>(IMediaPlayer::current()) != nullptr; }},
        {"game service", GlobalEvents::QUIT,
         [] { return installedLocalGameService() && currentGameService() == installedLocalGameService(); }},
        {"game pads", GlobalEvents::APPLICATION_DESTROYING, [] { return SdlGamePads::current() != nullptr; }},
    };
    return rows;
}

std::vector<std::string> installedNames() {
    std::vector<std::string> names;
    for (const ExpectedRow& row : expectedRows()) {
        if (row.installed()) names.emplace_back(row.name);
    }
    return names;
}

class ServiceTableTest : public keld::testing::PluginTest {
protected:
    void TearDown() override {
        // The engine's own services answer INITIALIZE_INTERFACES too.
        resetSoundEngine();
        PluginTest::TearDown();
    }
};

TEST_F(ServiceTableTest, EachRowComesOnItsCreationEventAndGoesOnItsTearDown) {
    ASSERT_EQ(serviceTable().size(), expectedRows().size()) << "a new row belongs in this test's table too";
    for (const ExpectedRow& expected : expectedRows()) {
        SCOPED_TRACE(expected.name);
        const ServiceRow* row = findServiceRow(expected.name);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->installOn, GlobalEvents::INITIALIZE_INTERFACES);
        EXPECT_EQ(row->removeOn, expected.removedOn);

        HeadlessPlugin plugin(folder.text() + "bundle", folder.text() + "documents");
        plugin.useServices({expected.name});
        EXPECT_TRUE(installedNames().empty());
        GlobalEvents::dispatchEvent(GlobalEvents::INITIALIZE_INTERFACES);
        EXPECT_EQ(installedNames(), std::vector<std::string>{expected.name}) << "only the row asked for";
        for (int other : {GlobalEvents::APPLICATION_DESTROYING, GlobalEvents::APPLICATION_DESTROYED,
                          GlobalEvents::QUIT}) {
            if (other != expected.removedOn) GlobalEvents::dispatchEvent(other);
        }
        EXPECT_TRUE(expected.installed()) << "another row's tear-down leaves it";
        GlobalEvents::dispatchEvent(expected.removedOn);
        EXPECT_TRUE(installedNames().empty());
    }
}

TEST_F(ServiceTableTest, EveryServiceOfARunIsTheDefaultAgainAfterIt) {
    const std::vector<std::string> windowLess = {"networking", "reachability", "store", "cloud", "notifications",
                                                 "sound loader", "movie", "media player", "game service"};
    for (const bool stepped : {true, false}) {
        SCOPED_TRACE(stepped ? "a run shut down" : "a plug-in gone before any tear-down");
        {
            HeadlessPlugin plugin(folder.text() + "bundle", folder.text() + "documents");
            if (stepped) {
                ASSERT_TRUE(plugin.startStepMode());
                plugin.step(2);
            } else {
                GlobalEvents::dispatchEvent(GlobalEvents::INITIALIZE_INTERFACES);
            }
            EXPECT_EQ(installedNames(), windowLess) << "a plug-in without a window has no game pads";
            if (stepped) plugin.stopStepMode();
        }
        EXPECT_TRUE(installedNames().empty());
        GlobalEvents::dispatchEvent(GlobalEvents::INITIALIZE_INTERFACES);
        EXPECT_TRUE(installedNames().empty()) << "no listener outlives the plug-in";
        keld::testing::resetApplicationFrame();
        KeldApplication::setBootUpInterface(&bootUp);
    }
}

bool exists(const std::string& path) { return std::filesystem::exists(path); }

TEST_F(ServiceTableTest, TheAccountFolderKeepsPurchasesCloudSavesAndSecureValues) {
    const std::string documents = folder.text() + "documents/";
    const std::string account = folder.text() + "account";
    {
        HeadlessPlugin plugin(folder.text() + "bundle", documents, account);
        plugin.useServices({"store", "cloud"});
        ASSERT_TRUE(plugin.startStepMode());
        EXPECT_EQ(plugin.accountPath(), account + "/");
        struct stat info {};
        ASSERT_EQ(::stat(account.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);

        auto* store = dynamic_cast<LocalStore*>(IStore::getInstance());
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->ledgerPath(), account + "/store_ledger.json");
        auto* cloud = dynamic_cast<LocalCloud*>(ICloud::getInstance());
        ASSERT_NE(cloud, nullptr);
        EXPECT_EQ(cloud->cloudFolder(), account + "/cloud/Documents/");
        EXPECT_EQ(cloud->documentsFolder(), documents) << "a transfer's backup stays with the documents";
        DataManager::setSecureInt("purchases", 3);
        plugin.stopStepMode();
    }
    EXPECT_TRUE(exists(account + "/secure.rk"));
    EXPECT_FALSE(exists(documents + "secure.rk"));
    EXPECT_FALSE(exists(documents + "store_ledger.json"));
    EXPECT_FALSE(exists(documents + "cloud"));

    // A documents folder given without an account keeps the account itself:
    // a run never reaches into the user's real account.
    HeadlessPlugin own(folder.text() + "bundle", folder.text() + "other");
    EXPECT_EQ(own.accountPath(), folder.text() + "other/");
}

}  // namespace
}  // namespace keld::linux_platform
