#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "PlatformTestSupport.h"
#include "engine/app/ApplicationTestSupport.h"
#include "engine/files/FileLocations.h"
#include "platform/linux/HeadlessPlugin.h"
#include "platform/linux/LaunchOptions.h"
#include "engine/data/DataManager.h"
#include "engine/data/Profile.h"
#include "engine/data/SaveFileStorage.h"
#include "engine/data/SaveFormat.h"
#include "engine/files/File.h"
#include "platform/linux/LinuxDevice.h"
#include "platform/linux/LinuxPaths.h"
#include "platform/linux/WindowConfig.h"

namespace keld::linux_platform {
namespace {

using keld::testing::GlobalEventRecorder;

class HeadlessPluginTest : public keld::testing::PluginTest {};

TEST_F(HeadlessPluginTest, StepModeStartsRunsAndStopsInOrder) {
    HeadlessPlugin plugin(folder.text() + "bundle", folder.text() + "documents");
    GlobalEventRecorder recorder;
    ASSERT_TRUE(plugin.startStepMode());
    EXPECT_EQ(recorder.take(), (std::vector<int>{0, 5, 1, 2, 3, 4}));
    ASSERT_NE(KeldApplication::current(), nullptr);
    EXPECT_EQ(KeldApplication::current()->getState(), KeldApplication::DEFAULT_STATE);
    EXPECT_EQ(File::documentsDirectory(), folder.text() + "documents/");

    plugin.step();
    EXPECT_EQ(recorder.take(), (std::vector<int>{16, 17, 19, 20, 21, 22, 23, 18, 24, 25, 26, 27}));
    plugin.step(4);
    EXPECT_EQ(plugin.framesRun(), 5);
    EXPECT_EQ(plugin.presentedFrames(), 5);
    EXPECT_EQ(frameCounter(), 5u);
    EXPECT_NEAR(currentTime(), 5.0 / 60.0, 1e-6) << "60 frames per second unless set";

    recorder.take();
    plugin.stopStepMode();
    EXPECT_EQ(recorder.take(), (std::vector<int>{6, 8, 9, 7, 11}));
    EXPECT_EQ(KeldApplication::current(), nullptr);
}

TEST_F(HeadlessPluginTest, MainThreadTickRunsItsQueuesOnlyWhileTheApplicationLives) {
    HeadlessPlugin plugin(folder.text() + "bundle", folder.text() + "documents");
    GlobalEventRecorder recorder(true);
    std::vector<int> ran;
    runOnThread(0, [&] { ran.push_back(0); });
    runOnThread(kWorkMainThread, [&] { ran.push_back(1); });
    plugin.mainThreadTick();  // no application yet: only the timer event
    EXPECT_EQ(recorder.take(), (std::vector<int>{12}));
    EXPECT_TRUE(ran.empty());

    ASSERT_TRUE(plugin.startStepMode());
    recorder.take();
    plugin.mainThreadTick();
    EXPECT_EQ(recorder.take(), (std::vector<int>{13, 12}));
    EXPECT_EQ(ran, (std::vector<int>{1, 0})) << "the main queue before queue 0";
    plugin.stopStepMode();
}

struct ThreadedRecord {
    int id;
    bool onMain;
};

TEST_F(HeadlessPluginTest, ThreadedStartUpSplitsTheWorkBetweenTheThreads) {
    static std::mutex mutex;
    static std::vector<ThreadedRecord> records;
    static std::thread::id mainThread;
    records.clear();
    mainThread = std::this_thread::get_id();
    struct Listener {
        static void record(Event* event) {
            if (!event || event->type == 12 || event->type == 13) return;
            std::lock_guard<std::mutex> hold(mutex);
            records.push_back({event->type, std::this_thread::get_id() == mainThread});
        }
    };
    for (int id = 0; id <= 50; ++id) GlobalEvents::addEventListener(id, FunctionFunctor<Event*>(&Listener::record));

    setFrameRate(0.0f);  // unpaced: the frames do not wait for the clock
    int code;
    {
        HeadlessPlugin plugin(folder.text() + "bundle", folder.text() + "documents");
        plugin.setFrameLimit(3);
        code = plugin.runMainLoop();
        EXPECT_EQ(plugin.framesRun(), 3);
    }
    for (int id = 0; id <= 50; ++id) GlobalEvents::removeEventListener(id, FunctionFunctor<Event*>(&Listener::record));
    EXPECT_EQ(code, 0);

    std::vector<int> onMain, onGame;
    for (const ThreadedRecord& r : records) (r.onMain ? onMain : onGame).push_back(r.id);
    EXPECT_EQ(onMain, (std::vector<int>{0, 5}));
    ASSERT_GE(onGame.size(), 4u);
    EXPECT_EQ(std::vector<int>(onGame.begin(), onGame.begin() + 4), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(records[0].id, 0);
    EXPECT_EQ(records[1].id, 5) << "the main thread boots before the game thread starts";
    // Shut-down on the game thread: 6, 8 and 9 in that order.
    auto at = [&](int id) { return std::find(onGame.begin(), onGame.end(), id) - onGame.begin(); };
    EXPECT_LT(at(6), at(8));
    EXPECT_LT(at(8), at(9));
    EXPECT_EQ(onGame.back(), 50);
}

// The boot reads the kept save before anything can save: a setter and a
// save at start-up land on top of every kept value, on the disk and in the
// backups.
TEST_F(HeadlessPluginTest, BootReadsTheKeptSaveBeforeAnythingSaves) {
    const std::string documents = folder.text() + "documents";
    std::filesystem::create_directories(documents);
    SaveValues kept;
    for (int i = 0; i < 20; ++i) kept["Keld.Player.ann::stat" + std::to_string(i)] = std::to_string(i * 11);
    kept["Keld.Player::lastPlayer"] = "ann";
    {
        SaveFileStorage earlier(documents);
        ASSERT_TRUE(earlier.write(encodeSave(kept, true)));
    }
    // The process-wide store still holds what an earlier run set.
    DataManager::beginBatch();
    DataManager::setValue("stale", "1", "Keld.Device");
    DataManager::endBatchWithoutSave();

    HeadlessPlugin plugin(folder.text() + "bundle", documents);
    ASSERT_TRUE(plugin.startStepMode());
    EXPECT_EQ(DataManager::getValue("stat7", "Keld.Player.ann"), "77");
    DataManager::setValue("appVersion", "2.0", "Keld.Device");
    EXPECT_TRUE(DataManager::waitForSave());
    plugin.step(2);
    plugin.stopStepMode();

    auto onDisk = [&](const std::string& name) {
        SaveValues values;
        EXPECT_TRUE(decodeSave(posixSaveFileOps().readAll(documents + "/" + name, kMaxSaveTextBytes).view(), values))
            << name;
        return values;
    };
    SaveValues expected = kept;
    expected["Keld.Device::appVersion"] = "2.0";
    // The application's first session on this device, stored at its making.
    expected["Keld.Device::firstSession"] = "1";
    for (const char* name : {"data.rk", "~data.rk", "data.rk.history.0"}) EXPECT_EQ(onDisk(name), expected) << name;
    EXPECT_EQ(onDisk("data.rk.history.1"), kept);
}

TEST_F(HeadlessPluginTest, DocumentsFolderIsPrivateAndKeepsTheInstallId) {
    const std::string documents = folder.text() + "a/b/documents";
    std::string firstId;
    for (int run = 0; run < 2; ++run) {
        HeadlessPlugin plugin(folder.text() + "bundle", documents);
        ASSERT_TRUE(plugin.startStepMode());
        ASSERT_NE(plugin.device(), nullptr);
        const std::string id = plugin.device()->deviceId;
        EXPECT_TRUE(isUuidText(id)) << id;
        EXPECT_EQ(id[14], '4') << "a random (version 4) id";
        if (run == 0) firstId = id;
        else EXPECT_EQ(id, firstId) << "the id is kept";
        EXPECT_EQ(Device::instance(), plugin.device());
        EXPECT_EQ(Device::deviceClass(), 2);
        EXPECT_EQ(Profile::deviceFacts().deviceId, id) << "profiles see the install id";
        EXPECT_FALSE(Profile::deviceFacts().appVersion.empty());
        plugin.stopStepMode();
    }
    for (const std::string& made : {folder.text() + "a", documents}) {
        struct stat info {};
        ASSERT_EQ(::stat(made.c_str(), &info), 0) << made;
        EXPECT_EQ(info.st_mode & 0777, 0700u) << made;
    }
    // A damaged id is replaced, not used.
    File::replaceFile(documents + "/install_id", "not-an-id\n");
    EXPECT_NE(loadOrCreateInstallId(documents), "not-an-id");
}

TEST(LinuxPaths, DocumentsFolderFollowsTheEnvironment) {
    const char* savedXdg = std::getenv("XDG_DATA_HOME");
    const char* savedHome = std::getenv("HOME");
    std::string xdg = savedXdg ? savedXdg : "";
    std::string home = savedHome ? savedHome : "";
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
        const char* account;
    };
    const Case cases[] = {
        {"/data/me", "/home/me", "/data/me/skarnveld/", "/data/me/skarnveld-account/"},
        {"/data/me/", "/home/me", "/data/me/skarnveld/", "/data/me/skarnveld-account/"},
        // only an absolute path counts
        {"relative/path", "/home/me", "/home/me/.local/share/skarnveld/", "/home/me/.local/share/skarnveld-account/"},
        {nullptr, "/home/me", "/home/me/.local/share/skarnveld/", "/home/me/.local/share/skarnveld-account/"},
    };
    for (const Case& c : cases) {
        if (c.xdg) ::setenv("XDG_DATA_HOME", c.xdg, 1);
        else ::unsetenv("XDG_DATA_HOME");
        ::setenv("HOME", c.home, 1);
        EXPECT_EQ(defaultDocumentsPath(), c.expected) << (c.xdg ? c.xdg : "(unset)");
        EXPECT_EQ(defaultAccountPath(), c.account) << (c.xdg ? c.xdg : "(unset)");
    }
    if (savedXdg) ::setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
    if (savedHome) ::setenv("HOME", home.c_str(), 1);
    EXPECT_EQ(defaultBundlePath(), programDirectory() + "resources/");
}

TEST(LaunchOptions, CommandLines) {
    struct Case {
        std::vector<const char*> args;
        bool ok;
        bool headless;
        int frames;
        const char* documents;
        const char* scene = "test-pattern";
        const char* soundWav = "";
        bool loadingWindow = true;
        const char* account = "";
    };
    const Case cases[] = {
        {{}, true, false, 0, ""},
        {{"--headless", "--frames", "100"}, true, true, 100, ""},
        {{"--frames=7", "--documents", "/tmp/d"}, true, false, 7, "/tmp/d"},
        {{"--documents=/x"}, true, false, 0, "/x"},
        {{"--frames"}, false, false, 0, ""},
        {{"--frames", "-3"}, false, false, 0, ""},
        {{"--frames", "12x"}, false, false, 0, ""},
        {{"--frames", "99999999999"}, false, false, 0, ""},
        {{"--bundle", ""}, false, false, 0, ""},
        {{"--headless=1"}, false, false, 0, ""},
        {{"--unknown"}, false, false, 0, ""},
        {{"--scene", "display-list"}, true, false, 0, "", "display-list"},
        {{"--scene=test-pattern"}, true, false, 0, "", "test-pattern"},
        {{"--scene", "nothing"}, false, false, 0, ""},
        {{"--scene"}, false, false, 0, ""},
        {{"--sound-wav", "mix.wav"}, true, false, 0, "", "test-pattern", "mix.wav"},
        {{"--sound-wav=/tmp/m.wav", "--headless"}, true, true, 0, "", "test-pattern", "/tmp/m.wav"},
        {{"--sound-wav"}, false, false, 0, ""},
        {{"--sound-wav="}, false, false, 0, ""},
        {{"--no-loading", "--headless"}, true, true, 0, "", "test-pattern", "", false},
        {{"--no-loading=1"}, false, false, 0, ""},
        {{"--account", "/a", "--documents=/d"}, true, false, 0, "/d", "test-pattern", "", true, "/a"},
        {{"--account="}, false, false, 0, ""},
        {{"--account"}, false, false, 0, ""},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv{"skarnveld"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        LaunchOptions options;
        std::string error;
        const bool ok = parseLaunchOptions(static_cast<int>(argv.size()), argv.data(), options, error);
        SCOPED_TRACE(::testing::Message() << (c.args.empty() ? "(none)" : c.args[0]) << " " << error);
        EXPECT_EQ(ok, c.ok);
        if (!ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(options.headless, c.headless);
        EXPECT_EQ(options.frames, c.frames);
        EXPECT_EQ(options.documents, c.documents);
        EXPECT_EQ(options.scene, c.scene);
        EXPECT_EQ(options.soundWav, c.soundWav);
        EXPECT_EQ(options.loadingWindow, c.loadingWindow);
        EXPECT_EQ(options.account, c.account);
    }
}

TEST(LinuxDevice, LanguageFromTheLocale) {
    const std::pair<const char*, int> cases[] = {
        {"de_DE.UTF-8", 5}, {"fr_CA", 4},    {"zh_TW.UTF-8", 2}, {"zh_CN", 3}, {"pt_BR.UTF-8@euro", 11},
        {"C", 0},           {"POSIX", 0},    {"", 0},            {"xx_YY", 0}, {"ja_JP.eucJP", 6},
    };
    for (auto [locale, language] : cases) EXPECT_EQ(LinuxDevice::languageOfLocale(locale), language) << locale;
}

TEST(WindowConfig, KeepsSizeAndPositionWithinBounds) {
    keld::testing::TemporaryFolder folder;
    std::filesystem::create_directories(folder.path);
    WindowConfig config;
    EXPECT_FALSE(config.load(folder.text())) << "no file yet";
    config.width = 1600;
    config.height = 900;
    config.hasPosition = true;
    config.x = -20;
    config.y = 40;
    ASSERT_TRUE(config.save(folder.text()));
    WindowConfig read;
    ASSERT_TRUE(read.load(folder.text()));
    EXPECT_EQ(read.width, 1600);
    EXPECT_EQ(read.height, 900);
    EXPECT_TRUE(read.hasPosition);
    EXPECT_EQ(read.x, -20);

    const char* bad[] = {
        R"({"width": 100000, "height": 900, "x": 1e12, "y": 0})",
        R"({"width": "wide", "height": 900})",
        R"({"width": 10, "height": 10})",
        "{ not json",
    };
    for (const char* text : bad) {
        File::replaceFile(folder.text() + WindowConfig::kFileName, text);
        WindowConfig fallback;
        fallback.load(folder.text());
        EXPECT_EQ(fallback.width, WindowConfig::kDefaultWidth) << text;
        EXPECT_EQ(fallback.height, WindowConfig::kDefaultHeight) << text;
        EXPECT_FALSE(fallback.hasPosition) << text;
    }
}

}  // namespace
}  // namespace keld::linux_platform
