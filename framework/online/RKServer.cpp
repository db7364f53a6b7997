// The web service client: boot-up and time requests and their replies.
#include "framework/online/RKServer.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "engine/app/Networking.h"
#include "engine/app/NetworkingRequest.h"
#include "engine/app/WebServiceSettings.h"
#include "engine/core/object/Functor.h"
#include "engine/core/string/Strings.h"
#include "engine/data/Data2.h"
#include "engine/data/Profile.h"
#include "engine/localisation/Languages.h"
#include "framework/online/RKServerCrossPromo.h"

namespace keld {

namespace {

constexpr const char* kBootUpPlatform = "ios";

int32_t clampServerSeconds(long double value) {
    if (value >= static_cast<long double>(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value <= static_cast<long double>(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

}  // namespace

// Answers Profile::serverNow for the client.
class RKServer::TimeSource final : public ProfileExtension {
public:
    explicit TimeSource(const RKServer& server) : server_(server) {}
    int64_t serverSeconds() const override { return server_.serverSeconds(); }

private:
    const RKServer& server_;
};

RKServer::RKServer() : timeSource_(std::make_unique<TimeSource>(*this)) {
    className_ = "RKServer";
    crossPromo = new RKServerCrossPromo(this);
    Profile::addExtension(timeSource_.get());
}

RKServer::~RKServer() {
    Profile::removeExtension(timeSource_.get());
    if (NetworkingRequest* request = bootUpRequest.get()) request->removeEventListenersOf(this);
    if (NetworkingRequest* request = timeRequest.get()) request->removeEventListenersOf(this);
    delete crossPromo;
    crossPromo = nullptr;
}

RKServer* RKServer::getInstance() {
    static RKServer* const instance = new RKServer();
    return instance;
}

RKServerCrossPromo* RKServer::getCrossPromo() { return getInstance()->crossPromo; }

std::string RKServer::bootUpUrl() { return WebServiceSettings::bootUpUrl(); }
std::string RKServer::timeUrl() { return WebServiceSettings::timeUrl(); }
std::string RKServer::crossPromoClickUrl() { return WebServiceSettings::crossPromoClickUrl(); }

int32_t RKServer::readSeconds(const Data2& value) {
    switch (value.type()) {
        case Data2::Type::String: {
            // strtoll saturates on overflow; the clamp then holds it in range.
            errno = 0;
            const long long read = std::strtoll(value.stringValue().c_str(), nullptr, 10);
            return clampServerSeconds(static_cast<long double>(read));
        }
        case Data2::Type::Int:
            return clampServerSeconds(static_cast<long double>(value.intValue()));
        case Data2::Type::Double: {
            const double read = value.doubleValue();
            if (std::isnan(read)) return 0;
            return clampServerSeconds(std::trunc(static_cast<long double>(read)));
        }
        default:
            return 0;
    }
}

void RKServer::listen(NetworkingRequest* request, void (RKServer::*done)(Event*), void (RKServer::*failed)(Event*)) {
    request->addEventListener(NetworkingRequest::COMPLETE, SpecificFunctor<RKServer, Event*>(this, done));
    request->addEventListener(NetworkingRequest::ERROR, SpecificFunctor<RKServer, Event*>(this, failed));
}

void RKServer::requestBootUp(float minutes) {
    if (INetworking::isWebServiceOff() || bootUpRequest) return;
    if (minutes > 0.0f && bootUpSent && bootUpClock.elapsedSeconds() < double(minutes) * 60.0) return;
    bootUpClock.restart();
    bootUpSent = true;

    INetworking* networking = INetworking::getInstance();
    INetworking::Parameters params;
    params["game_id"] = networking->gameId;
    params["platform"] = kBootUpPlatform;
    if (crossPromo) crossPromo->addRequestParameters(params);
    NetworkingRequest* request = networking->sendRequest(bootUpUrl(), params);
    if (!request) return;
    bootUpRequest = request;
    listen(request, &RKServer::onBootUp, &RKServer::onBootUpFailed);
}

void RKServer::requestTime() {
    if (INetworking::isWebServiceOff() || timeRequest) return;
    NetworkingRequest* request = INetworking::getInstance()->sendRequest(timeUrl(), {});
    if (!request) return;
    timeRequest = request;
    listen(request, &RKServer::onTimeReply, &RKServer::onTimeFailed);
}

void RKServer::setServerTime(int32_t seconds) {
    serverTime = seconds;
    timeOffset = clampServerSeconds(static_cast<long double>(getTimeOfDay().seconds) - seconds);
}

int64_t RKServer::serverSeconds() const {
    if (serverTime == -1) return -1;
    return getTimeOfDay().seconds - timeOffset;
}

std::map<int32_t, std::string> RKServer::parseMessages(const Data2& tree, const std::string& key) {
    std::map<int32_t, std::string> result;
    const Data2* list = tree.find(key);
    if (!list) return result;
    const std::string language = languageCode(getLanguage());
    const int count = list->size();
    for (int i = 0; i < count; ++i) {
        const Data2* element = list->elementAt(i);
        if (!element || element->type() != Data2::Type::Object) continue;
        const Data2* id = element->find("id");
        const Data2* message = element->find("message");
        if (!id || !message || element->has("debug")) continue;
        const Data2* localised = element->find(language);
        const std::string text = (localised ? localised : message)->toString(2);
        result[readSeconds(*id)] = replaceAll("\\n", "\n", text);
    }
    return result;
}

void RKServer::readReply(NetworkingRequest* request, Data2& tree) {
    if (!request || !tree.parse(request->responseText)) tree.setNull();
}

void RKServer::onBootUp(Event* event) {
    auto* request = dynamic_cast<NetworkingRequest*>(event ? event->target : nullptr);
    if (!request) request = bootUpRequest.get();
    Data2 tree;
    readReply(request, tree);
    const bool isObject = tree.type() == Data2::Type::Object;
    if (isObject) {
        if (const Data2* time = tree.find("time")) setServerTime(readSeconds(*time));
    }
    messages.clear();
    globalMessages.clear();
    if (isObject) {
        if (tree.has("global")) globalMessages = parseMessages(tree, "global");
        if (tree.has("messages")) messages = parseMessages(tree, "messages");
    }
    if (crossPromo) crossPromo->readBootUpReply(tree);
    dispatchEvent(BOOT_UP_READ);
    bootUpRequest.reset();
}

void RKServer::onBootUpFailed(Event*) { bootUpRequest.reset(); }

void RKServer::onTimeReply(Event* event) {
    auto* request = dynamic_cast<NetworkingRequest*>(event ? event->target : nullptr);
    if (!request) request = timeRequest.get();
    Data2 tree;
    readReply(request, tree);
    const Data2* time = tree.type() == Data2::Type::Object ? tree.find("time") : nullptr;
    if (!time) {
        onTimeFailed(event);
        return;
    }
    setServerTime(readSeconds(*time));
    dispatchEvent(TIME_RECEIVED);
    timeRequest.reset();
}

void RKServer::onTimeFailed(Event*) {
    dispatchEvent(TIME_FAILED);
    timeRequest.reset();
}

}  // namespace keld
