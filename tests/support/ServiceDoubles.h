#pragma once
// Recording doubles of the platform services the framework calls: the game
// network, the cloud service, the top layer and the save storage. Each keeps its calls in
// order as text lines and answers what the test sets. Install the network
// and the cloud with their setInstance (which takes ownership) and keep the
// raw pointer to read them; the top layer stays owned by the test.

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/app/Cloud.h"
#include "engine/app/GameNetwork.h"
#include "engine/core/object/Object.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/data/DataManagerIO.h"

namespace keld::test {

inline std::string serviceDoubleFlag(bool on) { return on ? "1" : "0"; }

// Answers: supported, authenticated, guestOrPending (counts only with
// allowGuest), inMatch. Calls: "isServiceSupported", "isAuthenticated 0",
// "isInMatch", "reportAchievement ID PERCENT".
class RecordingGameNetwork : public IGameNetwork {
public:
    bool supported = false;
    bool authenticated = false;
    bool guestOrPending = false;
    bool inMatch = false;
    std::vector<std::string> calls;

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
