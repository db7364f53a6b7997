#include "engine/app/WebServiceSettings.h"

#include <filesystem>
#include <mutex>
#include <system_error>

#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/Log.h"
#include "engine/data/Data2.h"
#include "engine/files/FileLocations.h"
#include "engine/files/KeldReadFile.h"

namespace keld {

namespace {

std::mutex& settingsLock() {
    static auto* const lock = new std::mutex();  // never destroyed
    return *lock;
}

std::shared_ptr<const WebServiceValues>& settingsSlot() {
    static auto* const slot = new std::shared_ptr<const WebServiceValues>(std::make_shared<WebServiceValues>());
    return *slot;
}

void installValues(std::shared_ptr<const WebServiceValues> values) {
    std::lock_guard<std::mutex> guard(settingsLock());
    settingsSlot() = std::move(values);
}

// Says why the service is off; the reason never quotes a value.
bool switchOff(const char* reason) {
    logMessage("WebServiceSettings: %s %s; the web service is off", WebServiceSettings::kFileName, reason);
    installValues(std::make_shared<WebServiceValues>());
    return false;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// A scheme, a host and nothing that could change the request line: no
// blanks, controls or bytes above 127, no query or fragment.
bool isUsableSite(std::string_view site) {
    size_t scheme = 0;
    if (startsWithNoCase(site, "http://")) scheme = 7;
    else if (startsWithNoCase(site, "https://")) scheme = 8;
    if (scheme == 0 || site.size() == scheme || site[scheme] == '/') return false;
    for (char c : site) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= ' ' || u >= 0x7F || c == '?' || c == '#' || c == '\\') return false;
    }
    return true;
}

bool isUsableSalt(std::string_view salt) {
    if (salt.size() != WebServiceSettings::kSaltLength) return false;
    for (char c : salt) {
        const auto u = static_cast<unsigned char>(c);
        if (u < ' ' || u >= 0x7F) return false;
    }
    return true;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool readConstant(std::string_view text, std::array<uint8_t, 8>& out) {
    if (text.size() != 16) return false;
    for (size_t i = 0; i < 8; ++i) {
        const int high = hexDigit(text[2 * i]);
        const int low = hexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        out[i] = uint8_t(high * 16 + low);
    }
    return true;
}

std::string withoutTrailingSlashes(std::string text) {
    while (!text.empty() && text.back() == '/') text.pop_back();
    return text;
}

std::string onSite(std::string_view path) {
    auto values = WebServiceSettings::snapshot();
    if (!values->usable) return {};
    return values->site + std::string(path);
}

void onAppConfigLoaded() { WebServiceSettings::load(); }

void addWebServiceSettingsListeners() {
    GlobalEvents::addEventListener(GlobalEvents::APP_CONFIG_LOADED, FunctionFunctor<>(&onAppConfigLoaded));
}

void removeWebServiceSettingsListeners() {
    GlobalEvents::removeEventListener(GlobalEvents::APP_CONFIG_LOADED, FunctionFunctor<>(&onAppConfigLoaded));
}

}  // namespace

INITIALIZER(addWebServiceSettingsListeners, removeWebServiceSettingsListeners);

bool WebServiceSettings::load() {
    std::string path;
    std::error_code error;
    // The size is checked before the read, so a huge file is never loaded.
    if (File::locationPath(kFileName, kLocationBundle, path)) {
        const auto bytes = std::filesystem::file_size(path, error);
        if (!error && bytes > kMaxFileBytes) return switchOff("is too large");
    }
    KeldReadFile file(kFileName, kLocationBundle);
    if (file.failed) return switchOff("is missing");
    if (size_t(file.length) > kMaxFileBytes) return switchOff("is too large");
    return loadFromText(std::string_view(reinterpret_cast<const char*>(file.bytes), size_t(file.length)));
}

bool WebServiceSettings::loadFromText(std::string_view json) {
    if (json.size() > kMaxFileBytes) return switchOff("is too large");
    Data2 tree;
    if (!tree.parse(json) || tree.type() != Data2::Type::Object) return switchOff("is not a JSON object");
    for (const auto& member : tree.members()) {
        if (member.second.type() != Data2::Type::String) return switchOff("holds a value that is not text");
    }
    auto text = [&](std::string_view key) -> std::string {
        const std::string* found = tree.findString(key);
        return found ? *found : std::string();
    };
    auto values = std::make_shared<WebServiceValues>();
    values->site = withoutTrailingSlashes(text("site"));
    values->salt = text("salt");
    if (!isUsableSite(values->site)) return switchOff("has no usable site");
    if (!isUsableSalt(values->salt)) return switchOff("has no usable salt");
    const bool hasHead = tree.has("modeTwoHead");
    const bool hasTail = tree.has("modeTwoTail");
    if (hasHead || hasTail) {
        if (!readConstant(text("modeTwoHead"), values->modeTwoHead) ||
            !readConstant(text("modeTwoTail"), values->modeTwoTail)) {
            return switchOff("has unusable mode-2 constants");
        }
        values->hasModeTwo = true;
    }
    values->appUrl = text("appUrl");
    values->supportEmail = text("supportEmail");
    values->developerPage = text("developerPage");
    values->socialPage = text("socialPage");
    values->socialLink = text("socialLink");
    values->communityPage = text("communityPage");
    values->tweetPage = text("tweetPage");
    values->mapSearch = text("mapSearch");
    values->storeSearch = text("storeSearch");
    values->usable = true;
    installValues(std::move(values));
    return true;
}

void WebServiceSettings::clear() { installValues(std::make_shared<WebServiceValues>()); }

std::shared_ptr<const WebServiceValues> WebServiceSettings::snapshot() {
    std::lock_guard<std::mutex> guard(settingsLock());
    return settingsSlot();
}

std::string WebServiceSettings::redeemBaseUrl() { return onSite("/redeem"); }

std::string WebServiceSettings::genericActionUrl() {
    auto values = snapshot();
    return values->usable ? values->appUrl : std::string();
}

std::string WebServiceSettings::bootUpUrl() { return onSite("/tools/bootup.php"); }

std::string WebServiceSettings::timeUrl() { return onSite("/tools/get_time.php"); }

std::string WebServiceSettings::crossPromoClickUrl() { return onSite("/tools/log_cross_promo_click.php"); }

std::string WebServiceSettings::syncErrorReportUrl() { return onSite("/downloads/sync_error/sync_error.php"); }

}  // namespace keld
