#pragma once
// Recording doubles of the platform services the framework calls: the game
// network, the cloud service, the store, analytics, networking, the lockstep's
// action controller, the top layer and the save storage. Each keeps its calls in
// order as text lines and answers what the test sets. Install the network
// and the cloud with their setInstance (which takes ownership) and keep the
// raw pointer to read them; the top layer stays owned by the test.

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/app/Analytics.h"
#include "engine/app/Cloud.h"
#include "engine/app/GameNetwork.h"
#include "engine/app/LockstepTurns.h"
#include "engine/app/Networking.h"
#include "engine/app/Store.h"
#include "engine/core/object/Object.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/data/DataManagerIO.h"

namespace keld::test {

inline std::string serviceDoubleFlag(bool on) { return on ? "1" : "0"; }

// Answers: supported, authenticated, guestOrPending (counts only with
// allowGuest), inMatch, localNumber, remotes. Calls: "isServiceSupported",
// "isAuthenticated 0", "isInMatch", "reportAchievement ID PERCENT", "update",
// "tick", "endMatch REASON", "acceptInvite". endMatch ends the match (inMatch
// false) and dispatches as the seam's default does.
class RecordingGameNetwork : public IGameNetwork {
public:
    bool supported = false;
    bool authenticated = false;
    bool guestOrPending = false;
    bool inMatch = false;
    int localNumber = 1;
    std::vector<GameNetworkPlayer> remotes;
    std::vector<std::string> calls;

    void update() override { calls.push_back("update"); }
    void tick() override { calls.push_back("tick"); }
    void endMatch(int reason) override {
        calls.push_back("endMatch " + std::to_string(reason));
        IGameNetwork::endMatch(reason);
    }
    void acceptInvite() override { calls.push_back("acceptInvite"); }
    void leaveMatch() override { inMatch = false; }
    int localPlayerNumber() override { return localNumber; }
    const std::vector<GameNetworkPlayer>& remotePlayers() override { return remotes; }
    // Only the calls named `name` (with or without arguments), in order.
    int count(std::string_view name) const {
        int n = 0;
        for (const std::string& c : calls) {
            if (c == name || (c.size() > name.size() && c.rfind(name, 0) == 0 && c[name.size()] == ' ')) ++n;
        }
        return n;
    }

    bool isServiceSupported() override {
        calls.push_back("isServiceSupported");
        return supported;
    }
    bool isAuthenticated(bool allowGuest) override {
        calls.push_back("isAuthenticated " + serviceDoubleFlag(allowGuest));
        return authenticated || (allowGuest && guestOrPending);
    }
    bool isInMatch() override {
        calls.push_back("isInMatch");
        return inMatch;
    }
    void reportAchievement(const std::string& id, float percent) override {
        calls.push_back("reportAchievement " + id + " " + std::to_string(static_cast<int>(percent)));
    }
    // Only the reports, in order.
    std::vector<std::string> reports() const {
        std::vector<std::string> out;
        for (const std::string& c : calls) {
            if (c.rfind("reportAchievement ", 0) == 0) out.push_back(c.substr(18));
        }
        return out;
    }
};

// Answers reviewAvailable. Calls: "requestReview".
class RecordingStore : public IStore {
public:
    bool reviewAvailable = false;
    std::vector<std::string> calls;

    bool requestReview() override {
        calls.push_back("requestReview");
        return reviewAvailable;
    }
};

// Calls: "logEvent NAME" followed by " KEY=VALUE" for each pair whose key is
// not empty.
class RecordingAnalytics : public IAnalytics {
public:
    std::vector<std::string> calls;

    void logEvent(const std::string& name, const std::string& key1, const std::string& value1,
                  const std::string& key2, const std::string& value2, const std::string& key3,
                  const std::string& value3, const std::string& key4, const std::string& value4,
                  const std::string& key5, const std::string& value5, const std::string& key6,
                  const std::string& value6) override {
        std::string line = "logEvent " + name;
        const std::string* pairs[] = {&key1, &value1, &key2, &value2, &key3, &value3,
                                      &key4, &value4, &key5, &value5, &key6, &value6};
        for (int i = 0; i < 12; i += 2) {
            if (!pairs[i]->empty()) line += " " + *pairs[i] + "=" + *pairs[i + 1];
        }
        calls.push_back(std::move(line));
    }
};

// Calls: "openRatePage ID". The reply tree is the default's.
class RecordingNetworking : public INetworking {
public:
    std::vector<std::string> calls;

    void openRatePage(int appId) override { calls.push_back("openRatePage " + std::to_string(appId)); }
};

// Keeps every executed action; lines: "action ID player P turn T".
class RecordingLockstepController : public ILockstepController {
public:
    std::vector<LockstepAction> actions;
    std::vector<std::string> calls;

    void executeAction(const LockstepAction& action) override {
        actions.push_back(action);
        calls.push_back("action " + std::to_string(action.actionId) + " player " +
                        std::to_string(action.playerNumber) + " turn " + std::to_string(action.turn));
    }
};

// Calls: "setAutoUpload 1", "setAutoDownload 0"; the default's storing still happens.
class RecordingCloud : public ICloud {
public:
    std::vector<std::string> calls;

    void setAutoUpload(bool on) override {
        calls.push_back("setAutoUpload " + serviceDoubleFlag(on));
        ICloud::setAutoUpload(on);
    }
    void setAutoDownload(bool on) override {
        calls.push_back("setAutoDownload " + serviceDoubleFlag(on));
        ICloud::setAutoDownload(on);
    }
};

// Calls: "message TEXT KIND SECONDS" (seconds as a decimal with one place),
// "alert TEXT", and the names of the other operations. Answers null, false
// and busy as set.
class RecordingTopLayer : public ITopLayer {
public:
    bool busy = false;
    std::vector<std::string> calls;

    Object* showAlert(const std::string& text, int) override { return record("alert " + text); }
    Object* showAlertLabel(int labelId, int) override { return record("alertLabel " + std::to_string(labelId)); }
    Object* showConfirm(const std::string& text, const GenericFunctor&, int) override {
        return record("confirm " + text);
    }
    Object* showPrompt(const std::string& key, int) override { return record("prompt " + key); }
    Object* showConfirmPrompt(const std::string& key, const GenericFunctor&, int) override {
        return record("confirmPrompt " + key);
    }
    void setConfirmMessage(const std::string& key, const std::string& text) override {
        record("confirmMessage " + key + " " + text);
    }
    Object* showMessage(const std::string& text, int kind, float seconds) override {
        char shown[32];
        std::snprintf(shown, sizeof shown, "%.1f", static_cast<double>(seconds));
        return record("message " + text + " " + std::to_string(kind) + " " + shown);
    }
    bool hideMessage(const std::string& text) override {
        record("hideMessage " + text);
        return false;
    }
    void hideMessages(float) override { record("hideMessages"); }
    bool closeWindowNamed(const std::string& name) override {
        record("closeWindow " + name);
        return false;
    }
    void closeAllWindows() override { record("closeAllWindows"); }
    bool isUiBusy() const override { return busy; }

private:
    Object* record(std::string line) {
        calls.push_back(std::move(line));
        return nullptr;
    }
};

// The recording top layer installed while it lives, keeping the last
// confirmation's answer so that a test can give it.
class AnsweringTopLayer : public RecordingTopLayer {
public:
    AnsweringTopLayer() { setTopLayerInterface(this); }
    ~AnsweringTopLayer() override { setTopLayerInterface(nullptr); }
    AnsweringTopLayer(const AnsweringTopLayer&) = delete;
    AnsweringTopLayer& operator=(const AnsweringTopLayer&) = delete;
    Object* showConfirm(const std::string& text, const GenericFunctor& onConfirm, int mode) override {
        confirmed = onConfirm.clone();
        return RecordingTopLayer::showConfirm(text, onConfirm, mode);
    }
    bool saw(const std::string& line) const {
        for (const std::string& call : calls) {
            if (call == line) return true;
        }
        return false;
    }
    std::unique_ptr<GenericFunctor> confirmed;
};

// A save storage that keeps nothing and counts the store's saves, so the
// store may always write (DataManager::setIO takes it).
class CountingSaveIO : public IDataManagerIO {
public:
    explicit CountingSaveIO(int* writes) : writes_(writes) {}
    bool write(std::string_view) override {
        ++*writes_;
        return true;
    }

private:
    int* writes_;
};

// Installs the top layer for a scope.
class TopLayerScope {
public:
    explicit TopLayerScope(ITopLayer* layer) { setTopLayerInterface(layer); }
    ~TopLayerScope() { setTopLayerInterface(nullptr); }
    TopLayerScope(const TopLayerScope&) = delete;
    TopLayerScope& operator=(const TopLayerScope&) = delete;
};

}  // namespace keld::test
