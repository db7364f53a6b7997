#include "engine/app/AppConfig.h"

#include <algorithm>
#include <cstdio>
#include <vector>
#include <sys/stat.h>

#include "engine/core/os/Log.h"
#include "engine/files/File.h"

namespace keld {

const AppConfig::Key AppConfig::kKeys[] = {
    {"disableRkServer", 0, true, "1 switches off the maker's web service (boot-up, time and redeem requests)."},
    {"firebaseProxyServerAutodetect", 0, true, "1 lets the game find out whether it must reach its services "
                                               "through the proxy server."},
    {"firebaseProxyServerAutodetectResult", 0, true, "Written by the game: 1 when the last detection chose the "
                                                     "proxy server."},
    {"firebaseProxyServerAutodetectTime", 0.0, false, "Written by the game: when the last detection ran, in "
                                                      "minutes."},
    {"firebaseProxyServerForce", 0, true, "1 always reaches the services through the proxy server."},
    {"desktopNotifications", 1, true, "0 refuses the game's notifications: nothing is scheduled or shown on the "
                                      "desktop."},
    {"localStorePayments", 0, true, "How this machine's store answers a purchase: 0 asks on its payment sheet, "
                                    "1 approves, 2 declines, 3 cancels, 4 turns payments off."},
    {"deviceMachine", 0, false, "A device's machine name (\"iPhone10,3\", \"iPad6,11\") whose model, graphics power "
                                "and memory this computer takes for its graphics defaults; \"\" for none.", ""},
    {"gameServiceSignIn", 1, true, "0 keeps the player signed out of this machine's game service: online play as a "
                                   "guest, no friends, scores or achievements."},
    {"localLinkPort", 47380, true, "The UDP port on which nearby sessions announce themselves."},
    {"localLinkNetwork", 0, true, "1 lets nearby sessions reach the local network (every interface); 0 keeps them "
                                  "on this computer."},
    {"developerFreePurchases", 0, true, "Developer builds only: 1 makes every cost affordable and spending take "
                                        "nothing, outside matches."},
    {"developerTestSetUp", 0, true, "Developer builds only: 1 gives a new profile the test set-up (crystals, raised "
                                    "heroes, buildings and towers, tutorials done, New Game+)."},
};
const int AppConfig::kKeyCount = static_cast<int>(sizeof(kKeys) / sizeof(kKeys[0]));

namespace {

constexpr const char* kVersionKey = "version";

const AppConfig::Key* findKey(std::string_view name) {
    for (int i = 0; i < AppConfig::kKeyCount; ++i) {
        if (name == AppConfig::kKeys[i].name) return &AppConfig::kKeys[i];
    }
    return nullptr;
}

bool isNumber(const Data2& value) {
    return value.type() == Data2::Type::Int || value.type() == Data2::Type::Double;
}

bool hasKeyType(const Data2& value, const AppConfig::Key& key) {
    return key.textDefault ? value.type() == Data2::Type::String : isNumber(value);
}

void setDefault(Data2& value, const AppConfig::Key& key) {
    if (key.textDefault) value.setString(key.textDefault);
    else if (key.isInteger) value.setInt(static_cast<int64_t>(key.defaultValue));
    else value.setDouble(key.defaultValue);
}

}  // namespace

bool AppConfig::complete() {
    bool changed = false;
    for (int i = 0; i < kKeyCount; ++i) {
        const Key& key = kKeys[i];
        const Data2* have = tree_.find(key.name);
        if (!have || !hasKeyType(*have, key)) {
            setDefault(tree_.member(key.name), key);
            changed = true;
        }
        std::string docKey = std::string(key.name) + kDocumentationSuffix;
        const std::string* doc = tree_.findString(docKey);
        if (!doc || *doc != key.documentation) {
            tree_.member(docKey).setString(key.documentation);
            changed = true;
        }
    }
    const Data2* version = tree_.find(kVersionKey);
    // A newer program's file keeps its version; an older one is upgraded.
    if (!version || !isNumber(*version) || version->intValue() < kVersion) {
        tree_.member(kVersionKey).setInt(kVersion);
        changed = true;
    }
    std::string versionDoc = std::string(kVersionKey) + kDocumentationSuffix;
    const char* versionText = "Format of this file; keys a newer program adds are filled in with their defaults.";
    const std::string* doc = tree_.findString(versionDoc);
    if (!doc || *doc != versionText) {
        tree_.member(versionDoc).setString(versionText);
        changed = true;
    }
    return changed;
}

bool AppConfig::load(const std::string& folder) {
    folder_ = folder;
    if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
    path_ = folder_ + kFileName;
    tree_.setNull();

    bool corrupt = false;
    struct stat info {};
    if (::stat(path_.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode) || static_cast<std::size_t>(info.st_size) > kMaxFileBytes) {
            corrupt = true;
        } else {
            FileBuffer bytes = File::readAll(path_, kLocationAbsolute);
            if (!bytes || !tree_.parse(bytes.view()) || tree_.type() != Data2::Type::Object) corrupt = true;
        }
    }
    if (corrupt) {
        logMessage("AppConfig: %s could not be read; writing the defaults", path_.c_str());
        tree_.setNull();
    }
    if (tree_.type() != Data2::Type::Object) tree_.member(kVersionKey);
    if (!complete() && !corrupt) return true;
    return save();
}

bool AppConfig::save() {
    if (path_.empty()) return false;
    // One member a line, each key followed by its documentation, so that the
    // file reads well in an editor; members this program does not know stay.
    std::string text = "{";
    bool first = true;
    auto put = [&](const std::string& key, const Data2& value) {
        text += first ? "\n  " : ",\n  ";
        first = false;
        text += Data2(key).toJson();
        text += ": ";
        text += value.toJson();
    };
    std::vector<std::string> written;
    auto putWithDocumentation = [&](const std::string& key) {
        for (const std::string& name : {key, key + kDocumentationSuffix}) {
            if (const Data2* value = tree_.find(name)) {
                put(name, *value);
                written.push_back(name);
            }
        }
    };
    putWithDocumentation(kVersionKey);
    for (int i = 0; i < kKeyCount; ++i) putWithDocumentation(kKeys[i].name);
    for (const auto& [key, value] : tree_.members()) {
        if (std::find(written.begin(), written.end(), key) == written.end()) put(key, value);
    }
    text += "\n}\n";
    if (!File::replaceFile(path_, text, writer_ ? writer_ : File::writeFileSynced)) {
        KELD_LOG_ERROR("could not write %s", path_.c_str());
        return false;
    }
    return true;
}

int64_t AppConfig::getInt(std::string_view key) const {
    const Data2* value = tree_.find(key);
    if (value && isNumber(*value)) return value->intValue();
    const Key* known = findKey(key);
    return known ? static_cast<int64_t>(known->defaultValue) : 0;
}

double AppConfig::getDouble(std::string_view key) const {
    const Data2* value = tree_.find(key);
    if (value && isNumber(*value)) return value->doubleValue();
    const Key* known = findKey(key);
    return known ? known->defaultValue : 0.0;
}

std::string AppConfig::getText(std::string_view key) const {
    if (const std::string* text = tree_.findString(key)) return *text;
    const Key* known = findKey(key);
    return known && known->textDefault ? known->textDefault : "";
}

bool AppConfig::setText(std::string_view key, std::string value) {
    tree_.member(key).setString(std::move(value));
    return save();
}

bool AppConfig::setInt(std::string_view key, int64_t value) {
    tree_.member(key).setInt(value);
    return save();
}

bool AppConfig::setDouble(std::string_view key, double value) {
    tree_.member(key).setDouble(value);
    return save();
}

}  // namespace keld
