#pragma once
// One started request's transfer: a libcurl easy handle in the service's
// multi handle, the body it sends and the time of its last activity. It
// reports into its request, found by id in the service's table: the reply's
// header (expected length, data cleared, 4320), body bytes, upload progress
// (4321) and the end (4323, or 4324 on a transport error or a status of 400
// or more, the body kept). Everything runs on the main thread under the
// service's request lock, so a request the game thread deletes meanwhile is
// simply no longer found.

#include <curl/curl.h>

#include <cstdint>
#include <string>
#include <vector>

namespace keld {
class INetworking;
class NetworkingRequest;
}  // namespace keld

namespace keld::linux_platform {

class CurlConnection {
public:
    // Redirects followed at most.
    static constexpr long kMaxRedirects = 5;

    CurlConnection(INetworking& service, int32_t requestId);
    ~CurlConnection();
    CurlConnection(const CurlConnection&) = delete;
    CurlConnection& operator=(const CurlConnection&) = delete;

    // Sets the transfer up from the built request and adds it to `multi`;
    // false (and finished) when no transfer could be made.
    bool connect(CURLM* multi, NetworkingRequest& request, double now);
    // Stops the transfer; the request hears nothing of it.
    void cancelConnection();
    // Lets go of the transfer; finished from now on.
    void finishConnection();
    // The transfer ended with `result` (from the multi handle's messages).
    void onTransferDone(CURLcode result, double now);

    // The request, when it still lives in the service's table.
    NetworkingRequest* request() const;
    CURL* handle() const { return easy_; }

    int32_t requestId = 0;
    std::string url;
    bool finished = false;
    bool httpError = false;
    int64_t bytesSent = 0;
    int64_t totalBytesToSend = 0;
    int64_t bytesLoaded = 0;
    int64_t totalBytesToLoad = -1;
    // Process-clock seconds of the last activity, and of the start.
    double timeoutTimer = 0.0;
    double startedAt = 0.0;

private:
    static size_t onHeaderLine(char* bytes, size_t size, size_t count, void* self);
    static size_t onBody(char* bytes, size_t size, size_t count, void* self);
    static int onProgress(void* self, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t uploadTotal,
                          curl_off_t uploaded);
    // The request when it is still waiting for its reply.
    NetworkingRequest* openRequest() const;

    INetworking& service_;
    CURL* easy_ = nullptr;
    CURLM* multi_ = nullptr;
    curl_slist* headerList_ = nullptr;
    std::vector<uint8_t> body_;
};

}  // namespace keld::linux_platform
