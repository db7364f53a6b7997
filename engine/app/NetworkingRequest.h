#pragma once
// One HTTP request of the networking service: URL and method, form
// parameters, file parts, header fields or a raw body, the signature, the
// reply bytes and the life state (the tag: 0 constructed, 1 queued, 2 sent,
// 3 succeeded, 4 failed). The transport builds the body, sends it and reports
// through notify, appendReceivedData and setUploadProgress on its own thread;
// the game thread delivers those reports as events in handleResponse, on the
// request and then as DataEvents on the service.
//
// Construction, destruction and the process-wide list of live requests belong
// to the game thread. Callers fill the public fields before the request is
// registered; afterwards only the transport and the operations touch it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/object/EventDispatcher.h"
#include "engine/core/os/Clock.h"
#include "engine/core/os/Mutex.h"

namespace keld {

class INetworking;

struct NetworkingFile {
    std::string fileName;
    std::vector<uint8_t> data;
};

class NetworkingRequest : public EventDispatcher {
public:
    static constexpr int RESPONSE_RECEIVED = 4320;
    static constexpr int UPLOAD_PROGRESS = 4321;
    static constexpr int DATA_RECEIVED = 4322;
    static constexpr int COMPLETE = 4323;
    static constexpr int ERROR = 4324;

    static constexpr int16_t TAG_CONSTRUCTED = 0;
    static constexpr int16_t TAG_QUEUED = 1;
    static constexpr int16_t TAG_SENT = 2;
    static constexpr int16_t TAG_SUCCEEDED = 3;
    static constexpr int16_t TAG_FAILED = 4;

    static constexpr int METHOD_POST = 5;
    static constexpr int METHOD_GET = 6;
    static constexpr int RESPONSE_TEXT = 7;

    static constexpr const char* kBoundary = "0xRKhTmLbOuNdArY";
    static constexpr const char* kSignatureField = "ruskellKey";
    // A request built later than this after construction is stale.
    static constexpr double kBuildLimitSeconds = 0.5;
    // A reply that grows past this fails; no more bytes are kept.
    static constexpr size_t kMaxReplyBytes = 16u * 1024u * 1024u;
    // waitUntilFinished waits at most the time-out and this much more.
    static constexpr double kWaitMarginSeconds = 5.0;

    NetworkingRequest();
    ~NetworkingRequest() override;

    // The process-wide list of live requests, in construction order.
    static NetworkingRequest* firstLiveRequest();
    static int liveRequestCount();
    // Counts every report a transport leaves (process-wide): an update that
    // saw the same count before has nothing to walk for.
    static uint64_t reportsPosted();
    NetworkingRequest* nextLiveRequest() const { return next; }

    // --- Operations ------------------------------------------------------
    // Reads the documents folder's file into a part (empty when unreadable).
    virtual std::string addFile(const std::string& field, const std::string& fileName);
    // Creates or replaces the part: its data become exactly the bytes.
    virtual std::string& addFileData(const std::string& field, const void* bytes, size_t length);
    virtual bool isFinished() const;
    virtual bool isSucceeded() const;
    // Waits on the process clock until finished, at most `timeout` +
    // kWaitMarginSeconds; answers whether it finished.
    virtual bool waitUntilFinished();
    // False while held; otherwise autoRelease and no events left to deliver.
    virtual bool isReleasable() const;
    // Builds the signature and the body. False when built too late or when a
    // signature is asked for while the web service has no salt: the request
    // is then not sendable and its parameters and bodies are gone.
    virtual bool buildBody();
    virtual int getMethod() const;
    virtual std::string getUrl() const { return url; }
    virtual std::string getFullUrl() const;
    virtual std::string getSignature() const;
    virtual std::string getFormBody() const;
    // The built multipart body; null and 0 before it is built.
    virtual const uint8_t* getMultipartBody(size_t* length) const;
    virtual void setExpectedLength(int32_t length) { expectedLength = length; }
    // Transport report: 4323 and 4324 finish first; every id is queued.
    virtual void notify(int eventId);
    // Game thread: delivers what the transport reported.
    virtual void handleResponse();
    virtual void setUploadProgress(int32_t sent, int32_t total) {
        bytesSent = sent;
        totalBytesToSend = total;
    }
    virtual void clearReceivedData();
    // Transport report: reply bytes (ignored once finished), then 4322.
    virtual void appendReceivedData(const void* bytes, size_t length);
    virtual void onConnectionStarted(bool connected) {}
    virtual void reservedHook() {}

    // True when the transport left something for handleResponse.
    bool hasWaitingReports() const { return reportsWaiting.load(std::memory_order_acquire); }
    // Reply bytes so far (a copy, taken under the lock).
    std::vector<uint8_t> copyReceivedData() const;
    size_t receivedSize() const;
    bool isSendable() const { return sendable; }
    bool isBodyBuilt() const { return bodyBuilt; }
    const std::string& builtFormBody() const { return formBody; }
    const std::vector<uint8_t>& builtMultipartBody() const { return multipartBody; }

    // --- Members, in order ----------------------------------------------
    NetworkingRequest* previous = nullptr;
    NetworkingRequest* next = nullptr;

private:
    // Set with dataArrived or a queued event, beside the link the service's
    // update walks, so an idle request costs one cache line.
    std::atomic<bool> reportsWaiting{false};
    void markReportsWaiting();

public:
    std::string url;
    int32_t requestId;
    float timeout = 20.0f;
    bool isSigned = true;
    int32_t signMode = 1;
    int32_t totalBytesToSend = 0;
    int32_t bytesSent = 0;
    int32_t expectedLength = 0;
    int32_t responseType = RESPONSE_TEXT;
    std::string savePath;
    std::string rawBody;
    std::map<std::string, std::string> headers;
    std::map<std::string, std::string> params;
    std::map<std::string, NetworkingFile> files;
    std::string responseText;
    Stopwatch createdClock;

private:
    friend class INetworking;

    // Sets the outcome once; true when this call set it.
    bool finish(bool success);
    void buildFormBody();
    void buildMultipartBody();
    void appendMultipart(const void* bytes, size_t length);
    void appendMultipart(const std::string& text) { appendMultipart(text.data(), text.size()); }
    void dropBuild();

    std::string formBody;
    std::string signature;
    std::vector<uint8_t> multipartBody;
    bool bodyBuilt = false;
    bool sendable = false;

public:
    int32_t method = METHOD_POST;
    bool autoRelease = true;

private:
    std::atomic<bool> dataArrived{false};

public:
    bool held = false;

private:
    mutable Mutex dataLock;
    std::vector<uint8_t> receivedData;
    std::vector<int32_t> pendingEvents;
    mutable Mutex eventLock;
    // The service whose table holds this request; its entry is let go when
    // the request dies.
    INetworking* registeredWith = nullptr;

public:
    std::function<void()> onComplete;
    std::function<void()> onSuccess;
    std::function<void()> onError;
    std::function<void()> onProgress;
};

}  // namespace keld
