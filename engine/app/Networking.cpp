#include "engine/app/Networking.h"

#include <memory>

#include "engine/app/Device.h"
#include "engine/app/OSPlugin.h"
#include "engine/app/ServiceInstance.h"
#include "engine/app/WebServiceSettings.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/Clock.h"
#include "engine/core/os/Log.h"
#include "engine/core/string/PathNames.h"
#include "engine/core/string/Strings.h"
#include "engine/localisation/Labels.h"

namespace keld {

namespace {

ServiceInstance<INetworking>& networkingSlot() {
    static ServiceInstance<INetworking> slot;
    return slot;
}

void makeDefaultNetworking() { networkingSlot().defaultInstance(); }

void addNetworkingListeners() {
    GlobalEvents::addEventListener(TEST_INTERFACES, FunctionFunctor<>(&makeDefaultNetworking));
}

void removeNetworkingListeners() {
    GlobalEvents::removeEventListener(TEST_INTERFACES, FunctionFunctor<>(&makeDefaultNetworking));
}

bool isUnreserved(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '~';
}

}  // namespace

INITIALIZER(addNetworkingListeners, removeNetworkingListeners);

std::string redeemBaseUrl() { return WebServiceSettings::redeemBaseUrl(); }

std::string genericActionUrl() { return WebServiceSettings::genericActionUrl(); }

INetworking::INetworking() {
    className_ = "INetworking";
    if (OSPlugin::current()) {
        loadProxySettings();
    } else {
        listeningForConfig_ = true;
        GlobalEvents::addEventListener(GlobalEvents::APP_CONFIG_LOADED,
                                       SpecificFunctor<INetworking, Event*>(this, &INetworking::onAppConfigLoaded));
    }
}

INetworking::~INetworking() {
    if (listeningForConfig_) {
        GlobalEvents::removeEventListener(GlobalEvents::APP_CONFIG_LOADED,
                                          SpecificFunctor<INetworking, Event*>(this, &INetworking::onAppConfigLoaded));
    }
    {
        ScopedLock guard(requestLock);
        for (auto& [id, entry] : requests) {
            if (NetworkingRequest* request = entry.get(); request && request->registeredWith == this) {
                request->registeredWith = nullptr;
            }
        }
        requests.clear();
    }
    ScopedLock guard(eventLock);
    for (Event* event : events) delete event;
    events.clear();
    queuedCount_.store(0, std::memory_order_relaxed);
}

INetworking* INetworking::getInstance() { return networkingSlot().current(); }

void INetworking::setInstance(INetworking* networking) { networkingSlot().install(networking); }

void INetworking::resetInstance() { networkingSlot().reset(); }

void INetworking::queueEvent(Event* event) {
    if (!event) return;
    ScopedLock guard(eventLock);
    events.push_back(event);
    queuedCount_.fetch_add(1, std::memory_order_release);
}

void INetworking::sendSupportMail(const std::string& subject, const std::string& body, const std::string& attachment) {
    composeMail(WebServiceSettings::snapshot()->supportEmail, subject, body, attachment);
}

// The texts are joined whole: a long report is not cut.
void INetworking::sendBugReport(const std::string& text) {
    const Device* device = Device::instance();
    const std::string name = device ? device->appName : std::string();
    const std::string version = device ? device->appVersion : std::string();
    const std::string subject = "[BUG REPORT] " + name + ", v" + version;
    std::string body = "[" + getLabel(kLabelDescribeBug) + "]\n\n";
    if (!text.empty()) body += "\n\n----------------------------\n\n" + text;
    sendSupportMail(subject, body, kBugReportAttachment);
}

bool INetworking::isWebServiceOff() {
    OSPlugin* plugin = OSPlugin::current();
    return (plugin && plugin->isRkServerDisabled()) || !WebServiceSettings::isUsable();
}

std::string INetworking::escapeRedeemCode(const std::string& code) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(code.size() * 3);
    for (char c : code) {
        const auto u = static_cast<unsigned char>(c);
        if (isUnreserved(u)) {
            out += c;
        } else {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 15];
        }
    }
    return out;
}

void INetworking::redeemCode(const std::string& code) {
    if (isWebServiceOff()) {
        data_.child("redeem").child("message").setText(getLabel(kLabelServerDisabled));
        queueEvent(new DataEvent(REDEEM_FAILED, this));
        return;
    }
    Parameters params;
    params["redeem"] = "1";
    params["redeemKey"] = code;
    lastRedeemCode = code;
    sendRequest(buildUrl(""), params);
}

std::string INetworking::buildUrl(const std::string& path) {
    if (gameId.empty()) return genericActionUrl();
    const std::string base = redeemBaseUrl();
    if (base.empty()) return {};
    return base + "/" + gameId + "/" + escapeRedeemCode(path.empty() ? lastRedeemCode : path);
}

bool INetworking::isRedeemUrl(const std::string& url) {
    if (url.empty()) return false;
    return url == buildUrl("");
}

bool INetworking::isCouponFromCrossPromo() {
    return data_.child("redeem").child("coupon_from_cross_promo").intValue() != 0;
}

NetworkingRequest* INetworking::createRequest(const std::string& url, int signMode) {
    auto* request = new NetworkingRequest();
    request->url = escapeUrl(url);
    request->signMode = signMode;
    request->timeout = requestTimeout;
    request->setTag(NetworkingRequest::TAG_QUEUED);
    return request;
}

NetworkingRequest* INetworking::sendRequest(const std::string& url, const Parameters& params) {
    NetworkingRequest* request = createRequest(url, 1);
    request->params = params;
    registerRequest(request);
    return request;
}

NetworkingRequest* INetworking::sendRawRequest(const std::string& url, const std::string& body) {
    NetworkingRequest* request = createRequest(url, 1);
    request->rawBody = body;
    registerRequest(request);
    return request;
}

NetworkingRequest* INetworking::sendUrlRequest(const std::string& url) {
    NetworkingRequest* request = createRequest(url, 1);
    registerRequest(request);
    return request;
}

void INetworking::sendPreparedRequest(NetworkingRequest* request) {
    if (!request || request->isBodyBuilt()) return;
    request->buildBody();
    registerRequest(request);
}

NetworkingRequest* INetworking::findRequest(int32_t requestId) {
    ScopedLock guard(requestLock);
    auto found = requests.find(requestId);
    return found == requests.end() ? nullptr : found->second.get();
}

size_t INetworking::registeredCount() {
    ScopedLock guard(requestLock);
    return requests.size();
}

void INetworking::setProxyForced(bool enabled) {
    proxyForced = true;
    proxyEnabled = enabled;
    proxyDetectMinutes = 0.0;
    if (OSPlugin* plugin = OSPlugin::current()) plugin->clearProxyDetection();
}

void INetworking::clearProxy() {
    proxyEnabled = false;
    proxyDetectMinutes = 0.0;
    if (OSPlugin* plugin = OSPlugin::current()) plugin->clearProxyDetection();
}

void INetworking::setProxyDetected(bool enabled) {
    proxyForced = false;
    proxyEnabled = enabled;
    proxyDetectMinutes = double(processClock().wallMicroseconds() / 1'000'000) / 60.0;
    if (OSPlugin* plugin = OSPlugin::current()) plugin->setProxyDetection(enabled, proxyDetectMinutes);
}

void INetworking::loadProxySettings() {
    if (listeningForConfig_) {
        listeningForConfig_ = false;
        GlobalEvents::removeEventListener(GlobalEvents::APP_CONFIG_LOADED,
                                          SpecificFunctor<INetworking, Event*>(this, &INetworking::onAppConfigLoaded));
    }
    OSPlugin* plugin = OSPlugin::current();
    if (!plugin) return;
    if (plugin->isProxyDetectionOn()) {
        proxyForced = false;
        proxyEnabled = plugin->getProxyDetectionResult();
        proxyDetectMinutes = plugin->getProxyDetectionTime();
    } else {
        proxyForced = true;
        proxyDetectMinutes = 0.0;
        proxyEnabled = plugin->isProxyForced();
    }
}

void INetworking::update() {
    // Read before the walk: a report left during it counts again next time.
    const uint64_t reports = NetworkingRequest::reportsPosted();
    const bool walk = reports != reportsWalked_;
    reportsWalked_ = reports;
    for (NetworkingRequest* request = walk ? NetworkingRequest::firstLiveRequest() : nullptr; request;) {
        // A listener may delete the request; its successor is read first.
        NetworkingRequest* following = request->nextLiveRequest();
        if (request->hasWaitingReports()) {
            TypedReference<NetworkingRequest> next(following);
            request->handleResponse();
            following = next.get();
        }
        request = following;
    }
    // Events queued while listeners run are delivered in this update too; the
    // lock is not held while they run, so other threads can queue meanwhile.
    while (queuedCount_.load(std::memory_order_acquire) > 0) {
        Event* event = nullptr;
        {
            ScopedLock guard(eventLock);
            if (events.empty()) break;
            event = events.front();
            events.pop_front();
            queuedCount_.fetch_sub(1, std::memory_order_relaxed);
        }
        std::unique_ptr<Event> owned(event);
        dispatch(*event);
    }
    // The table is walked only when a request died since the last prune.
    if (deadEntries_.load(std::memory_order_acquire) == 0) return;
    ScopedLock guard(requestLock);
    deadEntries_.store(0, std::memory_order_relaxed);
    for (auto entry = requests.begin(); entry != requests.end();) {
        if (entry->second.get()) ++entry;
        else entry = requests.erase(entry);
    }
}

// Surrounding blanks are trimmed before the inner spaces are escaped, so
// they never turn into "%20" at either end.
std::string INetworking::escapeUrl(const std::string& url) {
    return replaceAll(" ", "%20", normaliseUrl(url, true, false, true));
}

void INetworking::registerRequest(NetworkingRequest* request) {
    if (!request) return;
    ScopedLock guard(requestLock);
    requests[request->requestId] = request;
    request->registeredWith = this;
}

void INetworking::failRequest(NetworkingRequest* request) {
    if (request) request->notify(NetworkingRequest::ERROR);
}

void INetworking::onAppConfigLoaded(Event* event) { loadProxySettings(); }

std::string INetworking::syncErrorReportUrl() const {
    OSPlugin* plugin = OSPlugin::current();
    if (plugin && plugin->isRkServerDisabled()) return {};
    return WebServiceSettings::syncErrorReportUrl();
}

void INetworking::releaseEntry(NetworkingRequest* request) {
    ScopedLock guard(requestLock);
    auto found = requests.find(request->requestId);
    if (found != requests.end() && found->second.get() == request) {
        found->second.reset();
        deadEntries_.fetch_add(1, std::memory_order_release);
    }
}

}  // namespace keld
