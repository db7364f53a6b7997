#include "engine/app/NetworkingRequest.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>

#include "engine/app/Networking.h"
#include "engine/app/RequestSignature.h"
#include "engine/app/WebServiceSettings.h"
#include "engine/core/os/Log.h"
#include "engine/core/os/UniqueId.h"
#include "engine/core/string/PathNames.h"
#include "engine/data/DataManager.h"
#include "engine/files/FileLocations.h"
#include "engine/files/KeldReadFile.h"
#include "engine/localisation/Labels.h"

namespace keld {

namespace {

constexpr std::string_view kServerErrorReply = "Internal Server Error";

struct LiveRequests {
    NetworkingRequest* first = nullptr;
    NetworkingRequest* last = nullptr;
    int count = 0;
};

LiveRequests& liveRequests() {
    static LiveRequests list;
    return list;
}

// Room for `extra` more bytes: when full, at least doubled (4096 bytes at
// first), so a reply that arrives in many pieces is copied a few times only.
void growFor(std::vector<uint8_t>& buffer, size_t extra) {
    if (buffer.size() + extra <= buffer.capacity()) return;
    buffer.reserve(std::max({buffer.size() + extra, buffer.capacity() * 2, size_t(4096)}));
}

}  // namespace

NetworkingRequest::NetworkingRequest() : requestId(nextUniqueId()) {
    className_ = "NetworkingRequest";
    setTag(TAG_CONSTRUCTED);
    LiveRequests& list = liveRequests();
    previous = list.last;
    if (list.last) list.last->next = this;
    else list.first = this;
    list.last = this;
    ++list.count;
}

NetworkingRequest::~NetworkingRequest() {
    if (registeredWith) registeredWith->releaseEntry(this);
    LiveRequests& list = liveRequests();
    if (previous) previous->next = next;
    else list.first = next;
    if (next) next->previous = previous;
    else list.last = previous;
    --list.count;
}

NetworkingRequest* NetworkingRequest::firstLiveRequest() { return liveRequests().first; }

int NetworkingRequest::liveRequestCount() { return liveRequests().count; }

std::string NetworkingRequest::addFile(const std::string& field, const std::string& fileName) {
    KeldReadFile file(fileName, kLocationDocuments);
    const bool read = !file.failed && file.length > 0;
    std::string& name = addFileData(field, read ? file.bytes : nullptr, read ? size_t(file.length) : 0);
    name = fileName;
    return name;
}

std::string& NetworkingRequest::addFileData(const std::string& field, const void* bytes, size_t length) {
    NetworkingFile& part = files[field];
    const auto* begin = static_cast<const uint8_t*>(bytes);
    if (begin && length > 0) part.data.assign(begin, begin + length);
    else part.data.clear();
    return part.fileName;
}

bool NetworkingRequest::isFinished() const {
    ScopedLock guard(dataLock);
    return getTag() == TAG_SUCCEEDED || getTag() == TAG_FAILED;
}

bool NetworkingRequest::isSucceeded() const {
    ScopedLock guard(dataLock);
    return getTag() == TAG_SUCCEEDED;
}

bool NetworkingRequest::waitUntilFinished() {
    const Clock& clock = processClock();
    const double deadline = clock.steadySeconds() + std::max(0.0, double(timeout)) + kWaitMarginSeconds;
    // Polls every 0.25 s against the one deadline, so time that passes
    // between two polls is never waited for twice.
    while (!isFinished()) {
        const double left = deadline - clock.steadySeconds();
        if (left <= 0) return false;
        std::this_thread::sleep_for(clock.waitSlice(std::min(0.25, left)));
    }
    return true;
}

bool NetworkingRequest::isReleasable() const {
    if (held) return false;
    ScopedLock guard(eventLock);
    return autoRelease && pendingEvents.empty();
}

bool NetworkingRequest::buildBody() {
    formBody.clear();
    bool signable = true;
    if (isSigned && (signMode == 1 || signMode == 2)) {
        auto settings = WebServiceSettings::snapshot();
        if (!settings->usable || (signMode == 2 && !settings->hasModeTwo)) {
            signable = false;
        } else if (signMode == 1) {
            signature = RequestSignature::modeOne(settings->salt, params);
        } else {
            signature = RequestSignature::modeTwo(settings->modeTwoHead, settings->modeTwoTail, params, files);
        }
    }
    multipartBody.clear();
    if (multipartBody.capacity() < 1024) multipartBody.reserve(1024);
    if (!signable) {
        logMessage("NetworkingRequest: %s not sent: no signing settings", url.c_str());
        dropBuild();
        return false;
    }
    if (!rawBody.empty()) {
        formBody = rawBody;
    } else if (!files.empty()) {
        buildMultipartBody();
    } else {
        buildFormBody();
    }
    if (createdClock.elapsedSeconds() > kBuildLimitSeconds) {
        logMessage("NetworkingRequest: %s built too late, not sent", url.c_str());
        dropBuild();
        return false;
    }
    bodyBuilt = true;
    sendable = true;
    return true;
}

void NetworkingRequest::dropBuild() {
    formBody.clear();
    signature.clear();
    multipartBody.clear();
    sendable = false;
    bodyBuilt = false;
    params.clear();
    rawBody.clear();
}

void NetworkingRequest::buildFormBody() {
    size_t length = signature.size() + 12;
    for (const auto& [key, value] : params) length += key.size() + value.size() * 3 + 2;
    formBody.reserve(length);
    for (const auto& [key, value] : params) {
        if (key.empty()) continue;
        if (!formBody.empty()) formBody += '&';
        formBody += key;
        formBody += '=';
        formBody += urlEncode(value);
    }
    if (isSigned) {
        if (!formBody.empty()) formBody += '&';
        formBody += kSignatureField;
        formBody += '=';
        formBody += signature;
    }
}

void NetworkingRequest::appendMultipart(const void* bytes, size_t length) {
    if (length == 0) return;
    growFor(multipartBody, length);
    const auto* begin = static_cast<const uint8_t*>(bytes);
    multipartBody.insert(multipartBody.end(), begin, begin + length);
}

// Pieces are appended whole: a header is never cut, whatever its key's length.
void NetworkingRequest::buildMultipartBody() {
    const std::string boundaryLine = std::string("\r\n--") + kBoundary + "\r\n";
    auto appendField = [&](const std::string& name, const std::string& value) {
        appendMultipart("Content-Disposition: form-data; name=\"");
        appendMultipart(name);
        appendMultipart("\"\r\n\r\n");
        appendMultipart(value);
        appendMultipart(boundaryLine);
    };
    appendMultipart(boundaryLine.data() + 2, boundaryLine.size() - 2);
    for (const auto& [key, value] : params) {
        if (!key.empty()) appendField(key, value);
    }
    if (!signature.empty()) appendField(kSignatureField, signature);
    int part = 0;
    for (const auto& [field, file] : files) {
        if (field.empty() || file.data.empty()) continue;
        if (part++ > 0) appendMultipart(boundaryLine);
        appendMultipart("Content-Disposition: form-data; name=\"");
        appendMultipart(field);
        appendMultipart("\"; filename=\"");
        appendMultipart(file.fileName);
        appendMultipart("\"\r\nContent-Type: application/octet-stream\r\n\r\n");
        appendMultipart(file.data.data(), file.data.size());
    }
    appendMultipart(std::string("\r\n--") + kBoundary + "--\r\n");
}

int NetworkingRequest::getMethod() const { return method == METHOD_GET && files.empty() ? METHOD_GET : METHOD_POST; }

std::string NetworkingRequest::getFullUrl() const {
    if (getMethod() != METHOD_GET) return url;
    return url + "?" + formBody;
}

std::string NetworkingRequest::getSignature() const { return bodyBuilt ? signature : std::string(); }

std::string NetworkingRequest::getFormBody() const {
    return bodyBuilt && getMethod() == METHOD_POST && files.empty() ? formBody : std::string();
}

const uint8_t* NetworkingRequest::getMultipartBody(size_t* length) const {
    if (!bodyBuilt) {
        if (length) *length = 0;
        return nullptr;
    }
    if (length) *length = multipartBody.size();
    return multipartBody.data();
}

bool NetworkingRequest::finish(bool success) {
    ScopedLock guard(dataLock);
    if (getTag() == TAG_SUCCEEDED || getTag() == TAG_FAILED) return false;
    const bool serverError = receivedData.size() == kServerErrorReply.size() &&
                             std::memcmp(receivedData.data(), kServerErrorReply.data(), kServerErrorReply.size()) == 0;
    if (success && !serverError) {
        if (!savePath.empty()) DataManager::writeFile(savePath, receivedData.data(), receivedData.size(), false, false);
        if (responseType == RESPONSE_TEXT) responseText.assign(receivedData.begin(), receivedData.end());
        setTag(TAG_SUCCEEDED);
        return true;
    }
    if (responseType == RESPONSE_TEXT) responseText.assign(receivedData.begin(), receivedData.end());
    setTag(TAG_FAILED);
    return true;
}

namespace {
std::atomic<uint64_t> reportCount{0};
}  // namespace

uint64_t NetworkingRequest::reportsPosted() { return reportCount.load(std::memory_order_acquire); }

// The flag first, then the count: an update that reads the new count also
// sees the flag.
void NetworkingRequest::markReportsWaiting() {
    reportsWaiting.store(true, std::memory_order_release);
    reportCount.fetch_add(1, std::memory_order_acq_rel);
}

void NetworkingRequest::notify(int eventId) {
    // A success that the reply turns into a failure is reported as one.
    if (eventId == COMPLETE && finish(true) && !isSucceeded()) eventId = ERROR;
    else if (eventId == ERROR) finish(false);
    ScopedLock guard(eventLock);
    pendingEvents.push_back(eventId);
    markReportsWaiting();
}

void NetworkingRequest::clearReceivedData() {
    ScopedLock guard(dataLock);
    receivedData.clear();
}

void NetworkingRequest::appendReceivedData(const void* bytes, size_t length) {
    {
        ScopedLock guard(dataLock);
        if (getTag() == TAG_SUCCEEDED || getTag() == TAG_FAILED) return;
        if (length > kMaxReplyBytes - receivedData.size()) {
            logMessage("NetworkingRequest: %s reply larger than %zu bytes, failed", url.c_str(), kMaxReplyBytes);
        } else {
            if (length > 0) {
                growFor(receivedData, length);
                const auto* begin = static_cast<const uint8_t*>(bytes);
                receivedData.insert(receivedData.end(), begin, begin + length);
            }
            dataArrived.store(true, std::memory_order_release);
            markReportsWaiting();
            length = 0;
        }
    }
    if (length > 0) {
        notify(ERROR);
        return;
    }
    notify(DATA_RECEIVED);
}

std::vector<uint8_t> NetworkingRequest::copyReceivedData() const {
    ScopedLock guard(dataLock);
    return receivedData;
}

size_t NetworkingRequest::receivedSize() const {
    ScopedLock guard(dataLock);
    return receivedData.size();
}

void NetworkingRequest::handleResponse() {
    // Cleared first: a report arriving from here on sets it again.
    reportsWaiting.store(false, std::memory_order_release);
    bool progressed = false;
    {
        ScopedLock guard(dataLock);
        if (dataArrived.exchange(false, std::memory_order_acq_rel))
            progressed = getTag() != TAG_SUCCEEDED && getTag() != TAG_FAILED;
    }
    // Called unlocked: the transport appends under the service's request
    // table lock, then this lock; a callback that cancels or sends takes the
    // table lock, which would be the other order.
    if (progressed && onProgress) {
        Reference alive(this);
        onProgress();
        if (!alive) return;
    }
    std::vector<int32_t> ids;
    {
        ScopedLock guard(eventLock);
        if (pendingEvents.empty()) return;
        ids.swap(pendingEvents);
    }
    // Listeners may drop the request; what follows must notice.
    Reference alive(this);
    // The service that registered the request delivers it; else the current one.
    INetworking* service = registeredWith ? registeredWith : INetworking::getInstance();
    for (int32_t id : ids) {
        if (!alive) return;
        if (id == COMPLETE || id == ERROR) {
            std::function<void()> outcome;
            outcome.swap(id == COMPLETE ? onSuccess : onError);
            if (outcome) outcome();
            if (!alive) return;
            std::function<void()> complete;
            complete.swap(onComplete);
            if (complete) complete();
            if (!alive) return;
        }
        dispatchEvent(id);
        if (!alive) return;
        auto event = std::make_unique<DataEvent>(id, this);
        event->setInt("requestId", requestId);
        event->setString("url", url);
        if (id == ERROR && responseType == RESPONSE_TEXT) event->setString("data", responseText);
        if (id == COMPLETE) {
            if (responseType == RESPONSE_TEXT) event->setString("data", responseText);
            event->setInt("dataSize", int32_t(std::min<size_t>(receivedSize(), INT32_MAX)));
        }
        if ((id == COMPLETE || id == ERROR) && service->isRedeemUrl(url)) {
            Data& redeem = service->data();
            if (id == ERROR) {
                redeem.child("redeem").child("message").setText(getLabel(INetworking::kLabelUnknownOnlineError));
                event->type = INetworking::REDEEM_FAILED;
            } else {
                redeem.fromJson(event->getString("data"));
                const Data* message = redeem.find("redeem");
                message = message ? message->find("message") : nullptr;
                event->type = message && !message->text().empty() ? INetworking::REDEEM_FAILED
                                                                   : INetworking::REDEEM_SUCCESS;
            }
        }
        service->queueEvent(event.release());
    }
}

}  // namespace keld
