// This machine's game service: sign-in with the account's id and its lock,
// the records kept in the account folder (friends, achievements, best
// scores by time scope) and a damaged file kept aside, the answers it gives
// instead of matchmaking, and nearby sessions through the service.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/AppConfig.h"
#include "engine/files/File.h"
#include "platform/linux/gameservice/GameServiceRecords.h"
#include "platform/linux/gameservice/LocalGameServiceInstall.h"
#include "platform/linux/gameservice/LocalGameService.h"
#include "platform/linux/gameservice/LinkTestPorts.h"
#include "support/TestFolder.h"

namespace keld::linux_platform {
namespace {

namespace fs = std::filesystem;

struct ServiceRecorder : IGameServiceListener {
    std::vector<std::string> calls;
    std::vector<std::string> friendIds;
    std::vector<GameServicePlayer> players;
    std::vector<GameServiceAchievementProgress> progress;
    std::vector<GameServiceAchievementDescription> descriptions;
    std::string lastError;

    void note(const std::string& call, const GameServiceError& error) {
        calls.push_back(error ? call + " error " + std::to_string(error.code) : call);
        if (error) lastError = error.text;
    }
    void onAuthenticateResult(bool hasView, const GameServiceError& error) override {
        note(hasView ? "auth view" : "auth", error);
    }
    void onAuthenticationChanged() override { calls.push_back("changed"); }
    void onFriendIdsLoaded(const std::vector<std::string>& ids, const GameServiceError& error) override {
        friendIds = ids;
        note("friends", error);
    }
    void onPlayersLoaded(uint32_t, const std::vector<GameServicePlayer>& loaded, const GameServiceError& error) override {
        players = loaded;
        note("players", error);
    }
    void onActivityLoaded(int32_t, int32_t, const GameServiceError&) override { calls.push_back("activity"); }
    void onInvitation(bool, int32_t, uint32_t, const std::vector<std::string>&) override { calls.push_back("invitation"); }
    void onInviteeResponse(const std::string&, GameServiceInviteeResponse) override { calls.push_back("invitee"); }
    void onAddPlayersFinished(const GameServiceError& error) override { note("addPlayers", error); }
    void onMatchmakingFinished(bool forInvite, GameServiceHandle, const GameServiceError& error) override {
        note(forInvite ? "matchForInvite" : "match", error);
    }
    void onMatchmakerViewCancelled() override {}
    void onMatchmakerViewFailed(const GameServiceError&) override {}
    void onMatchmakerViewFoundMatch(GameServiceHandle) override {}
    void onMatchData(GameServiceHandle, const std::string&, const uint8_t*, int32_t) override {}
    void onMatchPlayerState(GameServiceHandle, const std::string&, GameServicePlayerState) override {}
    void onMatchConnectionFailed(GameServiceHandle, const std::string&) override {}
    void onMatchFailed(GameServiceHandle) override {}
    void onLinkData(GameServiceHandle, const std::string& peer, const uint8_t* bytes, int32_t length) override {
        calls.push_back("data " + peer + " " + std::string(reinterpret_cast<const char*>(bytes), size_t(length)));
    }
    void onLinkPeerState(GameServiceHandle, const std::string& peer, GameServicePeerState state) override {
        calls.push_back("peer " + peer + " " + std::to_string(int(state)));
    }
    void onLinkConnectionRequest(GameServiceHandle, const std::string& peer) override {
        calls.push_back("request " + peer);
    }
    void onLinkConnectionFailed(GameServiceHandle, const std::string& peer) override { calls.push_back("failed " + peer); }
    void onLinkFailed(GameServiceHandle) override { calls.push_back("linkFailed"); }
    void onAchievementReported(const std::string& id, float percent, const GameServiceError& error) override {
        note("reported " + id + " " + std::to_string(int(percent)), error);
    }
    void onAchievementDescriptionsLoaded(const std::vector<GameServiceAchievementDescription>& list,
                                         const GameServiceError& error) override {
        descriptions = list;
        note("descriptions", error);
    }
    void onAchievementProgressLoaded(const std::vector<GameServiceAchievementProgress>& list,
                                     const GameServiceError& error) override {
        progress = list;
        note("progress", error);
    }
    void onViewFinished(GameServiceView view) override { calls.push_back("view " + std::to_string(int(view))); }
    bool saw(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }
};

class LocalGameServiceTest : public ::testing::Test {
protected:
    void SetUp() override { account = testing::freshTestFolder("keld_game_service"); }
    void TearDown() override { fs::remove_all(account); }

    LocalGameService::Settings settingsFor(const fs::path& folder) {
        LocalGameService::Settings settings;
        settings.accountFolder = folder.string() + "/";
        settings.playerName = [this] { return playerName; };
        settings.now = [this] { return now; };
        settings.views = false;
        return settings;
    }
    std::unique_ptr<LocalGameService> signedIn(ServiceRecorder& seen) {
        auto service = std::make_unique<LocalGameService>(settingsFor(account));
        service->setListener(&seen);
        service->authenticate();
        service->serve();
        return service;
    }

    fs::path account;
    std::string playerName;
    int64_t now = 1'750'000'000;
};

TEST_F(LocalGameServiceTest, SignsInAtOnceWithAnIdOfTheAccountKeptAcrossRuns) {
    ServiceRecorder seen;
    auto service = std::make_unique<LocalGameService>(settingsFor(account));
    service->setListener(&seen);
    service->authenticate();
    EXPECT_TRUE(seen.calls.empty());  // answers come with the next serve
    service->serve();
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"auth", "changed"}));
    ASSERT_TRUE(service->isAuthenticated());
    const GameServicePlayer me = service->localPlayer();
    EXPECT_TRUE(std::regex_match(me.id, std::regex("local:[0-9a-f]{16}"))) << me.id;
    EXPECT_EQ(me.alias, "Player");
    EXPECT_EQ(me.displayName, "Player");
    playerName = "Ingrid";
    EXPECT_EQ(service->localPlayer().alias, "Ingrid");
    // Asked again: the result, no second change.
    service->authenticate();
    service->serve();
    EXPECT_EQ(seen.calls.size(), 3u);

    service.reset();
    ServiceRecorder again;
    auto second = signedIn(again);
    EXPECT_EQ(again.calls, (std::vector<std::string>{"auth", "changed"}));
    EXPECT_EQ(second->localPlayer().id, me.id);

    // Another account folder: another id.
    const fs::path other = account / "other";
    fs::create_directories(other);
    LocalGameService elsewhere(settingsFor(other));
    elsewhere.authenticate();
    EXPECT_NE(elsewhere.localPlayer().id, me.id);
}

TEST_F(LocalGameServiceTest, SignInOffOrASecondGameOfTheAccountStaysLoggedOut) {
    ServiceRecorder first;
    auto running = signedIn(first);
    ASSERT_TRUE(running->holdsAccountLock());

    ServiceRecorder seen;
    LocalGameService second(settingsFor(account));
    second.setListener(&seen);
    second.authenticate();
    second.serve();
    EXPECT_EQ(seen.calls, std::vector<std::string>{"auth error " + std::to_string(LocalGameService::kErrorAccountInUse)});
    EXPECT_FALSE(second.isAuthenticated());
    EXPECT_TRUE(second.localPlayer().id.empty());

    // Once the first has gone, the lock is free.
    running.reset();
    seen.calls.clear();
    second.authenticate();
    second.serve();
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"auth", "changed"}));

    ServiceRecorder off;
    LocalGameService::Settings settings = settingsFor(account / "off");
    fs::create_directories(account / "off");
    settings.signIn = false;
    LocalGameService disabled(settings);
    disabled.setListener(&off);
    disabled.authenticate();
    disabled.serve();
    EXPECT_EQ(off.calls, std::vector<std::string>{"auth error " + std::to_string(LocalGameService::kErrorSignInOff)});
    EXPECT_FALSE(fs::exists(account / "off" / GameServiceRecords::kFileName));
}

// An account folder that cannot hold the lock is the folder's fault, named
// with the system's reason, never another game's.
TEST_F(LocalGameServiceTest, AnUnusableAccountFolderIsNamedNotBlamedOnAnotherGame) {
    const fs::path file = account / "a-file";
    std::ofstream(file) << "not a folder";
    struct Listener : ServiceRecorder {
        GameServiceError error;
        void onAuthenticateResult(bool, const GameServiceError& e) override { error = e; }
    } seen;
    LocalGameService service(settingsFor(file));
    service.setListener(&seen);
    service.authenticate();
    service.serve();
    EXPECT_EQ(seen.error.code, LocalGameService::kErrorAccountFolder);
    EXPECT_EQ(seen.error.text, "The account folder " + file.string() + "/ cannot be used (Not a directory)");
    EXPECT_FALSE(service.isAuthenticated());
}

TEST_F(LocalGameServiceTest, AchievementsScoresAndFriendsAreReadBackAfterARestart) {
    std::string id;
    {
        ServiceRecorder seen;
        auto service = signedIn(seen);
        id = service->localPlayer().id;
        service->reportAchievement("first_blood", 100.0f);
        service->reportAchievement("walls", 40.0f);
        service->reportAchievement("walls", 20.0f);  // never goes back
        service->reportAchievement("bad", -1.0f);
        service->reportScore("waves", 12);
        service->reportScore("", 99);
        EXPECT_TRUE(service->addFriend("local:00000000000000aa", "Astrid"));
        EXPECT_FALSE(service->addFriend(id, "Me"));
        service->serve();
        EXPECT_TRUE(seen.saw("reported walls 20"));
        EXPECT_TRUE(seen.saw("reported bad -1 error " + std::to_string(LocalGameService::kErrorBadProgress)));
    }
    ServiceRecorder seen;
    auto service = signedIn(seen);
    ASSERT_EQ(service->localPlayer().id, id);
    service->loadAchievementProgress();
    service->loadFriendIds();
    service->serve();
    ASSERT_EQ(seen.progress.size(), 2u);
    EXPECT_EQ(seen.progress[0].identifier, "first_blood");
    EXPECT_EQ(seen.progress[0].percent, 100.0f);
    EXPECT_EQ(seen.progress[1].identifier, "walls");
    EXPECT_EQ(seen.progress[1].percent, 40.0f);
    EXPECT_EQ(seen.friendIds, std::vector<std::string>{"local:00000000000000aa"});
    GameServiceScore best;
    ASSERT_TRUE(service->records().bestScore(id, "waves", GameServiceRecords::kAllTime, now, best));
    EXPECT_EQ(best.value, 12);
    EXPECT_EQ(best.time, now);
    EXPECT_EQ(service->records().findPlayer(id)->scores.count(""), 0u);

    service->loadPlayers({"local:00000000000000aa", id, "stranger"});
    service->serve();
    ASSERT_EQ(seen.players.size(), 3u);
    EXPECT_EQ(seen.players[0].alias, "Astrid");
    EXPECT_EQ(seen.players[1].alias, "Player");
    EXPECT_EQ(seen.players[2].alias, "stranger");
    EXPECT_TRUE(service->removeFriend("local:00000000000000aa"));
    service->loadFriendIds();
    service->serve();
    EXPECT_TRUE(seen.friendIds.empty());
}

TEST_F(LocalGameServiceTest, AnUnreadableFileIsKeptAsideAndTheRecordsStartEmpty) {
    const std::string bad[] = {"{\"version\":1,", "[]", "{\"version\":2,\"localPlayerId\":\"x\",\"players\":{}}",
                               "{\"version\":1,\"players\":{}}", std::string(3, '\0')};
    for (const std::string& bytes : bad) {
        SCOPED_TRACE(bytes);
        const fs::path file = account / GameServiceRecords::kFileName;
        std::ofstream(file, std::ios::binary) << bytes;
        GameServiceRecords records(account.string() + "/");
        EXPECT_FALSE(records.load());
        EXPECT_TRUE(records.localPlayerId().empty());
        EXPECT_FALSE(fs::exists(file));
        std::ifstream kept(file.string() + GameServiceRecords::kDamagedSuffix, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), bytes);
    }
    // Signing in then makes a new id and a whole file.
    ServiceRecorder seen;
    auto service = signedIn(seen);
    EXPECT_TRUE(service->isAuthenticated());
    GameServiceRecords reread(account.string() + "/");
    EXPECT_TRUE(reread.load());
    EXPECT_EQ(reread.localPlayerId(), service->localPlayer().id);
}

TEST_F(LocalGameServiceTest, EntriesOfTheWrongShapeAreSkippedAndTheRestKept) {
    GameServiceRecords records(account.string() + "/");
    ASSERT_TRUE(records.parse(R"({"version":1,"localPlayerId":"local:1","players":{
        "local:1":{"friends":[{"id":"a","alias":"A"},{"id":5},"x",{"id":"","alias":"none"}],
                   "achievements":{"ok":50,"neg":-3,"big":101,"text":"50"},
                   "scores":{"w":[{"value":3,"time":10},{"value":"4","time":11}],"":[{"value":1,"time":1}]}},
        "local:2":7}})"));
    const GameServicePlayerRecords* mine = records.findPlayer("local:1");
    ASSERT_NE(mine, nullptr);
    ASSERT_EQ(mine->friends.size(), 1u);
    EXPECT_EQ(mine->friends[0].alias, "A");
    EXPECT_EQ(mine->achievements.size(), 1u);
    EXPECT_EQ(mine->achievements.at("ok"), 50.0f);
    ASSERT_EQ(mine->scores.size(), 1u);
    EXPECT_EQ(mine->scores.at("w").size(), 1u);
    // What is written reads back the same.
    GameServiceRecords copy(account.string() + "/");
    ASSERT_TRUE(copy.parse(records.toJson()));
    EXPECT_EQ(copy.toJson(), records.toJson());
}

TEST_F(LocalGameServiceTest, TheBestScoreOfEachTimeScope) {
    GameServiceRecords records(account.string() + "/");
    const int64_t day = GameServiceRecords::kDaySeconds;
    const int64_t today = 20000 * day + 3600;
    struct Entry {
        int64_t value;
        int64_t time;
    };
    const Entry entries[] = {{500, today - 30 * day}, {90, today - 8 * day}, {70, today - 3 * day},
                             {60, today - day},       {40, today - 600},     {55, today},
                             {30, today + 60}};
    for (const Entry& entry : entries) records.addScore("me", "waves", entry.value, entry.time);
    struct Row {
        int scope;
        int64_t best;
    };
    for (const Row& row : {Row{GameServiceRecords::kToday, 55}, Row{GameServiceRecords::kWeek, 70},
                           Row{GameServiceRecords::kAllTime, 500}, Row{5, 500}}) {
        GameServiceScore best;
        ASSERT_TRUE(records.bestScore("me", "waves", row.scope, today + 120, best)) << row.scope;
        EXPECT_EQ(best.value, row.best) << row.scope;
    }
    EXPECT_FALSE(records.addScore("me", "", 5, today)) << "a score needs a category";
    EXPECT_EQ(records.findPlayer("me")->scores.count(""), 0u);
    // A week on, nothing of this week is left: only the best of all time.
    GameServiceScore best;
    EXPECT_FALSE(records.bestScore("me", "waves", GameServiceRecords::kWeek, today + 8 * day, best));
    EXPECT_FALSE(records.bestScore("me", "other", GameServiceRecords::kAllTime, today, best));
    // The kept entries stay bounded: all time plus a week of days.
    for (int i = 0; i < 40; ++i) records.addScore("me", "waves", i, today + i * day);
    EXPECT_LE(records.findPlayer("me")->scores.at("waves").size(), size_t(1 + GameServiceRecords::kWeekDays));
}

TEST_F(LocalGameServiceTest, MatchmakingEndsWithTheServicesError) {
    ServiceRecorder seen;
    auto service = signedIn(seen);
    service->findMatch({});
    service->findMatchForInvite();
    service->addPlayersToMatch({});
    service->serve();
    const std::string code = std::to_string(LocalGameService::kErrorNoMatchmaking);
    EXPECT_TRUE(seen.saw("match error " + code));
    EXPECT_TRUE(seen.saw("matchForInvite error " + code));
    EXPECT_TRUE(seen.saw("addPlayers error " + code));
    EXPECT_FALSE(seen.lastError.empty());
    EXPECT_FALSE(service->supportsInvitations());
    EXPECT_TRUE(service->isLocalWifiAvailable());
    EXPECT_FALSE(service->isBluetoothAvailable());
    EXPECT_FALSE(service->presentView(GameServiceView::Dashboard, "", 0));  // no windows in this test
}

TEST_F(LocalGameServiceTest, DescriptionsComeFromTheBundlesFile) {
    const fs::path file = account / LocalGameService::kAchievementsFile;
    std::ofstream(file) << R"({"achievements":[{"identifier":"a1","title":"First","unachievedDescription":"Win",)"
                           R"("achievedDescription":"Won","hidden":1},{"title":"no id"},{"identifier":"a2"}]})";
    LocalGameService::Settings settings = settingsFor(account);
    settings.achievementsPath = file.string();
    LocalGameService service(settings);
    ServiceRecorder seen;
    service.setListener(&seen);
    service.authenticate();
    service.loadAchievementDescriptions();
    service.serve();
    ASSERT_EQ(seen.descriptions.size(), 2u);
    EXPECT_EQ(seen.descriptions[0].title, "First");
    EXPECT_EQ(seen.descriptions[0].achievedDescription, "Won");
    EXPECT_TRUE(seen.descriptions[0].hidden);
    EXPECT_EQ(seen.descriptions[1].identifier, "a2");
}

TEST_F(LocalGameServiceTest, NearbySessionsThroughTheService) {
    const fs::path otherAccount = account / "other";
    fs::create_directories(otherAccount);
    LocalGameService::Settings hostSettings = settingsFor(account);
    hostSettings.link.port = freeLoopbackUdpPort();
    LocalGameService::Settings clientSettings = settingsFor(otherAccount);
    clientSettings.link.port = hostSettings.link.port;
    LocalGameService hostService(hostSettings);
    LocalGameService clientService(clientSettings);
    ServiceRecorder hostSeen;
    ServiceRecorder clientSeen;
    hostService.setListener(&hostSeen);
    clientService.setListener(&clientSeen);
    const GameServiceHandle host = hostService.createLink("game", "Host", GameServiceLinkMode::Server);
    const GameServiceHandle client = clientService.createLink("game", "Guest", GameServiceLinkMode::Peer);
    ASSERT_NE(host, 0u);
    ASSERT_NE(client, 0u);
    const std::string hostId = hostService.linkPeerId(host);
    const std::string clientId = clientService.linkPeerId(client);
    auto pump = [&](const auto& done) {
        for (int i = 0; i < 2000; ++i) {
            hostService.serve();
            clientService.serve();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    };
    ASSERT_TRUE(pump([&] { return clientSeen.saw("peer " + hostId + " 0"); }));
    EXPECT_EQ(clientService.linkPeerName(client, hostId), "Host");
    clientService.connectToPeer(client, hostId, 0);
    ASSERT_TRUE(pump([&] { return hostSeen.saw("request " + clientId); }));
    hostService.acceptPeer(host, clientId);
    ASSERT_TRUE(pump([&] { return clientSeen.saw("peer " + hostId + " 2"); }));
    EXPECT_TRUE(hostSeen.saw("peer " + clientId + " 2"));
    const uint8_t hello[] = {'h', 'i'};
    ASSERT_TRUE(clientService.sendToPeers(client, hello, 2, {}, true));
    ASSERT_TRUE(pump([&] { return hostSeen.saw("data " + clientId + " hi"); }));
    EXPECT_FALSE(hostService.sendToPeers(host, hello, 2, {"nobody"}, true));
    // A peer not heard of fails at once.
    clientService.connectToPeer(client, "nobody", 0);
    clientService.serve();
    EXPECT_TRUE(clientSeen.saw("failed nobody"));
    hostService.releaseLink(host);
    ASSERT_TRUE(pump([&] { return clientSeen.saw("peer " + hostId + " 3"); }));
    EXPECT_EQ(hostService.linkPeerId(host), "");
}

TEST_F(LocalGameServiceTest, TheInstallReadsItsSettingsAndMakesTheServiceCurrent) {
    struct Row {
        const char* file;
        bool signIn;
        uint16_t port;
        bool localNetwork;
    };
    const Row rows[] = {
        {"{}", true, LocalLink::kDefaultPort, false},
        {R"({"gameServiceSignIn":0,"localLinkPort":5000,"localLinkNetwork":1})", false, 5000, true},
        {R"({"localLinkPort":70000,"localLinkNetwork":2})", true, LocalLink::kDefaultPort, false},
        {R"({"localLinkPort":0})", true, LocalLink::kDefaultPort, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        const fs::path documents = account / "documents";
        fs::create_directories(documents);
        ASSERT_TRUE(File::replaceFile((documents / AppConfig::kFileName).string(), row.file));
        AppConfig config;
        config.load(documents.string() + "/");
        installLocalGameService(config, account.string(), account.string());
        LocalGameService* service = installedLocalGameService();
        ASSERT_NE(service, nullptr);
        EXPECT_EQ(currentGameService(), service);
        EXPECT_EQ(service->settings().signIn, row.signIn);
        EXPECT_EQ(service->settings().link.port, row.port);
        EXPECT_EQ(service->settings().link.localNetwork, row.localNetwork);
        EXPECT_EQ(service->settings().accountFolder, account.string() + "/");
        removeLocalGameService();
        EXPECT_EQ(currentGameService(), nullptr);
    }
}

}  // namespace
}  // namespace keld::linux_platform
