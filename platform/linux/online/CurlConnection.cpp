#include "platform/linux/online/CurlConnection.h"

#include <algorithm>
#include <cstring>

#include "engine/app/Networking.h"
#include "engine/app/NetworkingRequest.h"
#include "engine/core/os/Clock.h"
#include "engine/core/os/Log.h"

namespace keld::linux_platform {

namespace {

double nowSeconds() { return processClock().steadySeconds(); }

// A header that would add lines of its own is never sent.
bool isSafeHeader(const std::string& name, const std::string& value) {
    if (name.empty()) return false;
    for (char c : name) {
        if (c == ':' || static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return false;
    }
    for (char c : value) {
        if (c == '\r' || c == '\n' || c == '\0') return false;
    }
    return true;
}

}  // namespace

CurlConnection::CurlConnection(INetworking& service, int32_t id) : requestId(id), service_(service) {}

CurlConnection::~CurlConnection() {
    cancelConnection();
    finishConnection();
}

NetworkingRequest* CurlConnection::request() const { return service_.findRequest(requestId); }

NetworkingRequest* CurlConnection::openRequest() const {
    if (finished) return nullptr;
    NetworkingRequest* target = request();
    return target && !target->isFinished() ? target : nullptr;
}

bool CurlConnection::connect(CURLM* multi, NetworkingRequest& request, double now) {
    bytesSent = 0;
    totalBytesToSend = 0;
    timeoutTimer = now;
    startedAt = now;
    finished = false;
    httpError = false;
    easy_ = curl_easy_init();
    if (!easy_) {
        finished = true;
        return false;
    }
    url = request.getFullUrl();
    curl_easy_setopt(easy_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy_, CURLOPT_PRIVATE, this);
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    // http and https only, redirects too; TLS verification stays on.
    curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy_, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    // Larger reads: fewer callbacks for a large reply.
    curl_easy_setopt(easy_, CURLOPT_BUFFERSIZE, 256L * 1024L);
    curl_easy_setopt(easy_, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(NetworkingRequest::kMaxReplyBytes));
    curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &CurlConnection::onHeaderLine);
    curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &CurlConnection::onBody);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy_, CURLOPT_XFERINFOFUNCTION, &CurlConnection::onProgress);
    curl_easy_setopt(easy_, CURLOPT_XFERINFODATA, this);

    for (const auto& [name, value] : request.headers) {
        if (!isSafeHeader(name, value)) {
            logMessage("CurlConnection: a header field with a line break or a bad name was not sent");
            continue;
        }
        headerList_ = curl_slist_append(headerList_, (name + ": " + value).c_str());
    }
    if (!request.files.empty() && request.getMethod() == NetworkingRequest::METHOD_POST) {
        headerList_ = curl_slist_append(
            headerList_, (std::string("Content-Type: multipart/form-data; boundary=") + NetworkingRequest::kBoundary).c_str());
        size_t length = 0;
        const uint8_t* bytes = request.getMultipartBody(&length);
        if (bytes && length > 0) body_.assign(bytes, bytes + length);
    } else {
        const std::string form = request.getFormBody();
        headerList_ = curl_slist_append(headerList_, "Content-Type: application/x-www-form-urlencoded");
        headerList_ = curl_slist_append(headerList_, ("Content-Length: " + std::to_string(int32_t(form.size()))).c_str());
        body_.assign(form.begin(), form.end());
    }
    // No "Expect: 100-continue" pause before larger bodies.
    headerList_ = curl_slist_append(headerList_, "Expect:");
    curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headerList_);
    if (request.getMethod() == NetworkingRequest::METHOD_GET) {
        curl_easy_setopt(easy_, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(easy_, CURLOPT_POST, 1L);
        curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body_.size()));
        curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, body_.empty() ? "" : reinterpret_cast<const char*>(body_.data()));
    }
    if (curl_multi_add_handle(multi, easy_) != CURLM_OK) {
        finishConnection();
        return false;
    }
    multi_ = multi;
    return true;
}

void CurlConnection::cancelConnection() {
    if (multi_ && easy_) curl_multi_remove_handle(multi_, easy_);
    multi_ = nullptr;
}

void CurlConnection::finishConnection() {
    cancelConnection();
    if (easy_) curl_easy_cleanup(easy_);
    easy_ = nullptr;
    if (headerList_) curl_slist_free_all(headerList_);
    headerList_ = nullptr;
    body_.clear();
    body_.shrink_to_fit();
    url.clear();
    finished = true;
}

void CurlConnection::onTransferDone(CURLcode result, double now) {
    timeoutTimer = now;
    if (NetworkingRequest* target = openRequest()) {
        if (result != CURLE_OK) {
            logMessage("CurlConnection: request %d failed: %s", int(requestId), curl_easy_strerror(result));
        }
        target->notify(result == CURLE_OK && !httpError ? NetworkingRequest::COMPLETE : NetworkingRequest::ERROR);
    }
    finishConnection();
}

size_t CurlConnection::onHeaderLine(char* bytes, size_t size, size_t count, void* self) {
    auto* connection = static_cast<CurlConnection*>(self);
    const size_t length = size * count;
    connection->timeoutTimer = nowSeconds();
    // Only the blank line that ends a header block matters here.
    if (!(length == 2 && bytes[0] == '\r' && bytes[1] == '\n') && !(length == 1 && bytes[0] == '\n')) return length;
    long status = 0;
    curl_easy_getinfo(connection->easy_, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200) return length;  // an interim reply
    char* redirect = nullptr;
    if (status >= 300 && status < 400 && curl_easy_getinfo(connection->easy_, CURLINFO_REDIRECT_URL, &redirect) == CURLE_OK &&
        redirect) {
        return length;  // followed: the next block is the reply
    }
    NetworkingRequest* target = connection->openRequest();
    if (!target) return 0;
    connection->httpError = status >= 400;
    curl_off_t expected = -1;
    curl_easy_getinfo(connection->easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
    connection->totalBytesToLoad = expected;
    if (expected > curl_off_t(NetworkingRequest::kMaxReplyBytes)) {
        logMessage("CurlConnection: request %d announced a reply larger than %zu bytes", int(connection->requestId),
                   NetworkingRequest::kMaxReplyBytes);
        target->notify(NetworkingRequest::ERROR);
        return 0;
    }
    target->setExpectedLength(int32_t(std::clamp<curl_off_t>(expected, -1, INT32_MAX)));
    target->clearReceivedData();
    target->notify(NetworkingRequest::RESPONSE_RECEIVED);
    return length;
}

size_t CurlConnection::onBody(char* bytes, size_t size, size_t count, void* self) {
    auto* connection = static_cast<CurlConnection*>(self);
    const size_t length = size * count;
    connection->timeoutTimer = nowSeconds();
    NetworkingRequest* target = connection->openRequest();
    // Returning less than given stops the transfer.
    if (!target) return 0;
    target->appendReceivedData(bytes, length);
    connection->bytesLoaded += int64_t(length);
    return target->isFinished() ? 0 : length;
}

int CurlConnection::onProgress(void* self, curl_off_t, curl_off_t downloaded, curl_off_t uploadTotal,
                               curl_off_t uploaded) {
    auto* connection = static_cast<CurlConnection*>(self);
    if (uploadTotal > 0 && (uploaded != connection->bytesSent || uploadTotal != connection->totalBytesToSend)) {
        connection->bytesSent = uploaded;
        connection->totalBytesToSend = uploadTotal;
        connection->timeoutTimer = nowSeconds();
        if (NetworkingRequest* target = connection->openRequest()) {
            target->setUploadProgress(int32_t(std::min<curl_off_t>(uploaded, INT32_MAX)),
                                      int32_t(std::min<curl_off_t>(uploadTotal, INT32_MAX)));
            target->notify(NetworkingRequest::UPLOAD_PROGRESS);
        }
    }
    (void)downloaded;
    return 0;
}

}  // namespace keld::linux_platform
