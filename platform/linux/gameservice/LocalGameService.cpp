#include "platform/linux/gameservice/LocalGameService.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>

#include "engine/core/os/Clock.h"
#include "engine/core/os/Log.h"
#include "engine/data/Data2.h"
#include "engine/data/Profile.h"
#include "platform/linux/gameservice/GameServiceViews.h"

namespace keld::linux_platform {

// One link and its reports, turned into the service's callbacks.
class LocalGameService::LinkAdapter : public LocalLinkListener {
public:
    LinkAdapter(LocalGameService& service, GameServiceHandle handle, const LocalLink::Settings& settings)
        : service_(service), handle_(handle), link(settings, this) {}

    void onLinkPeerState(const std::string& peer, const std::string&, int state) override {
        IGameServiceListener* listener = service_.listener_;
        if (!listener) return;
        switch (state) {
            case LocalLink::kAvailable:
                listener->onLinkPeerState(handle_, peer, GameServicePeerState::Available);
                break;
            case LocalLink::kUnavailable:
                listener->onLinkPeerState(handle_, peer, GameServicePeerState::Unavailable);
                break;
            case LocalLink::kConnected:
                listener->onLinkPeerState(handle_, peer, GameServicePeerState::Connected);
                break;
            case LocalLink::kDisconnected:
                listener->onLinkPeerState(handle_, peer, GameServicePeerState::Disconnected);
                break;
            case LocalLink::kRequested:
                listener->onLinkConnectionRequest(handle_, peer);
                break;
            default:
                break;
        }
    }
    void onLinkData(const std::string& peer, const uint8_t* bytes, size_t length) override {
        if (service_.listener_) service_.listener_->onLinkData(handle_, peer, bytes, static_cast<int32_t>(length));
    }
    void onLinkConnectFailed(const std::string& peer) override {
        if (service_.listener_) service_.listener_->onLinkConnectionFailed(handle_, peer);
    }

private:
    LocalGameService& service_;
    GameServiceHandle handle_;

public:
    LocalLink link;
};

LocalGameService::LocalGameService(Settings settings)
    : settings_(std::move(settings)), records_(settings_.accountFolder) {
    if (settings_.views) {
        views_ = std::make_unique<GameServiceViews>([this](GameServiceView view) { onViewClosed(view); });
    }
}

LocalGameService::~LocalGameService() { shutdown(); }

void LocalGameService::shutdown() {
    views_.reset();
    links_.clear();
    released_.clear();
    pending_.clear();
    signedIn_ = false;
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;
}

void LocalGameService::post(std::function<void(IGameServiceListener&)> call) { pending_.push_back(std::move(call)); }

void LocalGameService::serve() {
    // Answers first, in the order asked; a call made while serving waits
    // for the next serve, as a platform's answer would.
    std::deque<std::function<void(IGameServiceListener&)>> now;
    now.swap(pending_);
    for (auto& call : now) {
        if (listener_) call(*listener_);
    }
    std::vector<GameServiceHandle> handles;
    for (const auto& entry : links_) handles.push_back(entry.first);
    for (GameServiceHandle handle : handles) {
        if (LocalLink* link = findLink(handle)) link->service();
    }
    released_.clear();
}

bool LocalGameService::takeAccountLock() {
    if (lockFd_ >= 0) return true;
    const std::string path = settings_.accountFolder + kLockFileName;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        lockError_ = errno;
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        lockError_ = errno;
        ::close(fd);
        return false;
    }
    lockFd_ = fd;
    return true;
}

std::string LocalGameService::makePlayerId() const {
    std::random_device device;
    const uint64_t value = (uint64_t{device()} << 32) ^ device();
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(value));
    return std::string(kIdPrefix) + digits;
}

std::string LocalGameService::alias() const {
    const std::string name = settings_.playerName ? settings_.playerName() : Profile::currentPlayerName();
    return name.empty() ? kDefaultAlias : name;
}

void LocalGameService::authenticate() {
    if (signedIn_) {
        post([](IGameServiceListener& l) { l.onAuthenticateResult(false, {}); });
        return;
    }
    GameServiceError error;
    if (!settings_.signIn) {
        error = {kErrorSignInOff, "Sign-in to the local game service is off"};
    } else if (!takeAccountLock()) {
        // Only a lock another process holds means another game; a lock file
        // that cannot be made is the folder's fault.
        error = lockError_ == EWOULDBLOCK ? GameServiceError{kErrorAccountInUse, "Another game of this account is signed in"}
                                          : GameServiceError{kErrorAccountFolder, "The account folder " + settings_.accountFolder +
                                                                                      " cannot be used (" +
                                                                                      std::strerror(lockError_) + ")"};
    }
    if (error) {
        logMessage("LocalGameService::authenticate - %s", error.text.c_str());
        post([error](IGameServiceListener& l) { l.onAuthenticateResult(false, error); });
        return;
    }
    if (!recordsLoaded_) {
        records_.load();
        recordsLoaded_ = true;
    }
    if (records_.localPlayerId().empty()) {
        records_.setLocalPlayerId(makePlayerId());
        records_.save();
    }
    signedIn_ = true;
    post([](IGameServiceListener& l) {
        l.onAuthenticateResult(false, {});
        l.onAuthenticationChanged();
    });
}

GameServicePlayer LocalGameService::localPlayer() {
    if (!signedIn_) return {};
    const std::string name = alias();
    return {records_.localPlayerId(), name, name};
}

void LocalGameService::loadFriendIds() {
    if (!signedIn_) {
        post([](IGameServiceListener& l) { l.onFriendIdsLoaded({}, {kErrorNotSignedIn, "Not signed in"}); });
        return;
    }
    std::vector<std::string> ids;
    if (const GameServicePlayerRecords* mine = records_.findPlayer(records_.localPlayerId())) {
        for (const GameServiceFriend& item : mine->friends) ids.push_back(item.id);
    }
    post([ids](IGameServiceListener& l) { l.onFriendIdsLoaded(ids, {}); });
}

uint32_t LocalGameService::loadPlayers(const std::vector<std::string>& ids) {
    const uint32_t request = nextRequest_++;
    std::vector<GameServicePlayer> players;
    const GameServicePlayerRecords* mine = records_.findPlayer(records_.localPlayerId());
    for (const std::string& id : ids) {
        GameServicePlayer player{id, id, id};
        if (signedIn_ && id == records_.localPlayerId()) player = localPlayer();
        if (mine) {
            for (const GameServiceFriend& item : mine->friends) {
                if (item.id == id) player.alias = player.displayName = item.alias;
            }
        }
        for (const auto& [handle, adapter] : links_) {
            const std::string name = adapter->link.peerName(id);
            if (!name.empty()) player.alias = player.displayName = name;
        }
        players.push_back(player);
    }
    post([request, players](IGameServiceListener& l) { l.onPlayersLoaded(request, players, {}); });
    return request;
}

bool LocalGameService::addFriend(const std::string& id, const std::string& alias) {
    if (!signedIn_ || id.empty() || id == records_.localPlayerId()) return false;
    std::vector<GameServiceFriend>& friends = records_.player(records_.localPlayerId()).friends;
    auto found = std::find_if(friends.begin(), friends.end(), [&](const GameServiceFriend& f) { return f.id == id; });
    if (found != friends.end()) {
        found->alias = alias;
    } else {
        friends.push_back({id, alias});
    }
    return records_.save();
}

bool LocalGameService::removeFriend(const std::string& id) {
    if (!signedIn_) return false;
    std::vector<GameServiceFriend>& friends = records_.player(records_.localPlayerId()).friends;
    const auto old = std::remove_if(friends.begin(), friends.end(), [&](const GameServiceFriend& f) { return f.id == id; });
    if (old == friends.end()) return false;
    friends.erase(old, friends.end());
    return records_.save();
}

namespace {
const GameServiceError kNoMatchmaking{LocalGameService::kErrorNoMatchmaking,
                                      "Matchmaking needs an online service: play online through the relay"};
}  // namespace

void LocalGameService::addPlayersToMatch(const GameServiceMatchRequest&) {
    post([](IGameServiceListener& l) { l.onAddPlayersFinished(kNoMatchmaking); });
}

void LocalGameService::findMatchForInvite() {
    post([](IGameServiceListener& l) { l.onMatchmakingFinished(true, 0, kNoMatchmaking); });
}

void LocalGameService::findMatch(const GameServiceMatchRequest&) {
    post([](IGameServiceListener& l) { l.onMatchmakingFinished(false, 0, kNoMatchmaking); });
}

LocalLink* LocalGameService::findLink(GameServiceHandle handle) {
    const auto found = links_.find(handle);
    return found == links_.end() ? nullptr : &found->second->link;
}

GameServiceHandle LocalGameService::createLink(const std::string& sessionId, const std::string& displayName,
                                               GameServiceLinkMode mode) {
    const GameServiceHandle handle = nextLink_++;
    auto adapter = std::make_unique<LinkAdapter>(*this, handle, settings_.link);
    const LocalLink::Mode linkMode = mode == GameServiceLinkMode::Server   ? LocalLink::Mode::Server
                                     : mode == GameServiceLinkMode::Client ? LocalLink::Mode::Client
                                                                           : LocalLink::Mode::Peer;
    if (!adapter->link.start(linkMode, sessionId, displayName)) return 0;
    links_[handle] = std::move(adapter);
    return handle;
}

std::string LocalGameService::linkPeerId(GameServiceHandle handle) {
    LocalLink* link = findLink(handle);
    return link ? link->peerId() : std::string();
}

std::string LocalGameService::linkPeerName(GameServiceHandle handle, const std::string& peerId) {
    LocalLink* link = findLink(handle);
    const std::string name = link ? link->peerName(peerId) : std::string();
    return name.empty() ? peerId : name;
}

void LocalGameService::setLinkAvailable(GameServiceHandle handle, bool available) {
    if (LocalLink* link = findLink(handle)) link->setAvailable(available);
}

void LocalGameService::acceptPeer(GameServiceHandle handle, const std::string& peerId) {
    if (LocalLink* link = findLink(handle)) link->acceptPeer(peerId);
}

void LocalGameService::denyPeer(GameServiceHandle handle, const std::string& peerId) {
    if (LocalLink* link = findLink(handle)) link->declinePeer(peerId);
}

void LocalGameService::connectToPeer(GameServiceHandle handle, const std::string& peerId, double timeoutSeconds) {
    LocalLink* link = findLink(handle);
    if (link && !link->connectToPeer(peerId, timeoutSeconds) && listener_) {
        post([handle, peerId](IGameServiceListener& l) { l.onLinkConnectionFailed(handle, peerId); });
    }
}

void LocalGameService::disconnectPeer(GameServiceHandle handle, const std::string& peerId) {
    if (LocalLink* link = findLink(handle)) link->disconnectPeer(peerId);
}

void LocalGameService::disconnectAllPeers(GameServiceHandle handle) {
    if (LocalLink* link = findLink(handle)) link->disconnectAll();
}

bool LocalGameService::sendToPeers(GameServiceHandle handle, const uint8_t* bytes, int32_t length,
                                   const std::vector<std::string>& peerIds, bool reliable) {
    LocalLink* link = findLink(handle);
    if (!link || length < 0) return false;
    const auto size = static_cast<size_t>(length);
    return peerIds.empty() ? link->sendToAll(bytes, size, reliable) : link->send(peerIds, bytes, size, reliable);
}

void LocalGameService::releaseLink(GameServiceHandle handle) {
    const auto found = links_.find(handle);
    if (found == links_.end()) return;
    found->second->link.stop();
    // Its own report may be on the stack: freed after the serve.
    released_.push_back(std::move(found->second));
    links_.erase(found);
}

void LocalGameService::reportScore(const std::string& category, int64_t value) {
    if (!signedIn_ || category.empty()) return;
    const int64_t now = settings_.now ? settings_.now() : processClock().wallMicroseconds() / 1000000;
    if (records_.addScore(records_.localPlayerId(), category, value, now)) records_.save();
}

void LocalGameService::reportAchievement(const std::string& identifier, float percent) {
    if (!signedIn_ || !(percent >= 0.0f) || percent > 100.0f) {
        const GameServiceError error{signedIn_ ? kErrorBadProgress : kErrorNotSignedIn, "Progress not recorded"};
        post([identifier, percent, error](IGameServiceListener& l) { l.onAchievementReported(identifier, percent, error); });
        return;
    }
    // Progress never goes back, as on a device.
    float& stored = records_.player(records_.localPlayerId()).achievements[identifier];
    if (percent > stored) {
        stored = percent;
        records_.save();
    }
    post([identifier, percent](IGameServiceListener& l) { l.onAchievementReported(identifier, percent, {}); });
}

const std::vector<GameServiceAchievementDescription>& LocalGameService::achievementDescriptions() {
    if (descriptionsRead_) return descriptions_;
    descriptionsRead_ = true;
    if (settings_.achievementsPath.empty()) return descriptions_;
    Data2 root;
    if (!root.loadFile(settings_.achievementsPath, 2)) return descriptions_;
    const Data2* list = root.find("achievements");
    if (!list) return descriptions_;
    for (const Data2& item : list->elements()) {
        const std::string* identifier = item.findString("identifier");
        if (!identifier || identifier->empty()) continue;
        GameServiceAchievementDescription description;
        description.identifier = *identifier;
        if (const std::string* text = item.findString("title")) description.title = *text;
        if (const std::string* text = item.findString("unachievedDescription")) description.unachievedDescription = *text;
        if (const std::string* text = item.findString("achievedDescription")) description.achievedDescription = *text;
        if (const Data2* hidden = item.find("hidden")) description.hidden = hidden->intValue() != 0;
        descriptions_.push_back(std::move(description));
    }
    return descriptions_;
}

void LocalGameService::loadAchievementDescriptions() {
    if (!signedIn_) {
        post([](IGameServiceListener& l) { l.onAchievementDescriptionsLoaded({}, {kErrorNotSignedIn, "Not signed in"}); });
        return;
    }
    const std::vector<GameServiceAchievementDescription> list = achievementDescriptions();
    post([list](IGameServiceListener& l) { l.onAchievementDescriptionsLoaded(list, {}); });
}

void LocalGameService::loadAchievementProgress() {
    if (!signedIn_) {
        post([](IGameServiceListener& l) { l.onAchievementProgressLoaded({}, {kErrorNotSignedIn, "Not signed in"}); });
        return;
    }
    std::vector<GameServiceAchievementProgress> list;
    if (const GameServicePlayerRecords* mine = records_.findPlayer(records_.localPlayerId())) {
        for (const auto& [identifier, percent] : mine->achievements) list.push_back({identifier, percent});
    }
    post([list](IGameServiceListener& l) { l.onAchievementProgressLoaded(list, {}); });
}

namespace {

std::string dateText(int64_t time) {
    const time_t seconds = static_cast<time_t>(time);
    tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &parts);
    return text;
}

}  // namespace

bool LocalGameService::presentView(GameServiceView view, const std::string& category, int32_t timeScope) {
    if (!views_ || !signedIn_) return false;
    const std::string me = records_.localPlayerId();
    const GameServicePlayerRecords* mine = records_.findPlayer(me);
    const int64_t now = settings_.now ? settings_.now() : processClock().wallMicroseconds() / 1000000;
    std::string title;
    std::string text;
    switch (view) {
        case GameServiceView::Dashboard: {
            title = alias();
            text = me + "\nFriends: " + std::to_string(mine ? mine->friends.size() : 0);
            int done = 0;
            if (mine) {
                for (const auto& entry : mine->achievements) done += entry.second >= 99.999f ? 1 : 0;
            }
            text += "\nAchievements completed: " + std::to_string(done);
            text += "\nLeaderboards: " + std::to_string(mine ? mine->scores.size() : 0);
            break;
        }
        case GameServiceView::Leaderboard: {
            static const char* const kScopes[] = {"Today", "This week", "All time"};
            const int scope = std::clamp(timeScope, 0, 2);
            // The default board: the first category there is.
            std::string board = category;
            if (board.empty() && mine && !mine->scores.empty()) board = mine->scores.begin()->first;
            title = (board.empty() ? std::string("Leaderboard") : board) + " - " + kScopes[scope];
            GameServiceScore best;
            if (!board.empty() && records_.bestScore(me, board, scope, now, best)) {
                text = alias() + ": " + std::to_string(best.value) + " (" + dateText(best.time) + ")";
            } else {
                text = "No score yet";
            }
            break;
        }
        case GameServiceView::Achievements: {
            title = "Achievements";
            for (const GameServiceAchievementDescription& d : achievementDescriptions()) {
                float percent = 0.0f;
                if (mine) {
                    const auto found = mine->achievements.find(d.identifier);
                    if (found != mine->achievements.end()) percent = found->second;
                }
                const bool done = percent >= 99.999f;
                if (d.hidden && !done) continue;
                char line[64];
                std::snprintf(line, sizeof line, " %.0f%%", static_cast<double>(percent));
                text += (d.title.empty() ? d.identifier : d.title) + line + "\n";
            }
            if (text.empty()) text = "No achievements yet";
            break;
        }
        default:
            return false;
    }
    return views_->present(view, title, text);
}

bool LocalGameService::isPresenting() { return views_ && views_->isPresenting(); }

void LocalGameService::dismissView() {
    if (views_) views_->dismiss();
}

void LocalGameService::onViewClosed(GameServiceView view) {
    post([view](IGameServiceListener& l) { l.onViewFinished(view); });
}

}  // namespace keld::linux_platform
