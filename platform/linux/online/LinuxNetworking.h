#pragma once
// This machine's networking service: the transport of the requests through
// libcurl's multi interface, mails written to the outbox and handed to the
// desktop's mail program, links opened by the desktop.
//
// Threads as on the device: the game thread only queues (mails, links and
// requests, each under a lock of its own); the main-thread tick does the
// work: the mail, the links, starting queued requests, driving the transfers
// without blocking, then the time-outs and the release of finished requests.
// The game thread delivers the events in its update.
//
// Installed on INITIALIZE_INTERFACES, reset on QUIT (ServiceTable.h).

#include <curl/curl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Networking.h"
#include "engine/core/os/Mutex.h"
#include "platform/linux/online/MailOutbox.h"

namespace keld::linux_platform {

class CurlConnection;

class LinuxNetworking : public INetworking {
public:
    // A request fails once this many times max(requestTimeout, its timeout)
    // passed since it started, however steadily its reply drips in.
    static constexpr double kTotalLimitFactor = 10.0;

    LinuxNetworking();
    ~LinuxNetworking() override;

    bool canSendMail() override { return true; }
    // Keeps the mail for the next tick (a later one replaces it).
    void composeMail(const std::string& recipient, const std::string& subject, const std::string& body,
                     const std::string& attachment) override;
    void openAppStorePage(const std::string& appId) override;
    void openDeveloperPage() override;
    void openRatePage(int appId) override;
    void searchAppStore(const std::string& term) override;
    void openSocialPage() override;
    void openSocialLink() override;
    void openCommunityPage() override;
    void openMailLink(const std::string& address) override;
    void openSmsLink(const std::string& number) override;
    void openMapSearch(const std::string& query) override;
    // Percent-escapes the URL and queues it for the next tick. Only "http:",
    // "https:" and "mailto:" addresses are opened; others are logged and
    // dropped (nothing here handles them).
    void openUrl(const std::string& url) override;
    // Game thread: 4324 once for a running request, its transfer stopped;
    // the request is delivered at once, then released.
    void cancelRequest(int32_t requestId) override;

    void callPhone(const std::string& number);
    // Main thread: the connection of a request id, or null.
    CurlConnection* findConnection(int32_t requestId);
    void startPendingRequests();
    void checkTimeouts();
    void cancelAll();
    void mainThreadTick();

    // Bytes outside the unreserved and reserved sets of URLs as %XX; a "%"
    // that already starts an escape is kept.
    static std::string percentEscape(const std::string& url);
    // True for the schemes the desktop opens.
    static bool isOpenableUrl(const std::string& url);

    // The outbox folder: the documents folder's "outbox/".
    static std::string outboxFolder();
    // What the last tick wrote to the outbox (for the caller's own record).
    std::string lastMailPath() const;
    size_t connectionCount();

private:
    void queueUrl(std::string url);
    void sendPendingMail();
    void openPendingUrls();
    void driveTransfers();
    // Finished connections whose request can go, and requests that failed
    // before they were sent.
    void releaseFinished();
    void onGameUpdate() { update(); }

    Mutex mailLock;
    OutgoingMail mail;
    bool mailWaiting = false;
    std::string lastMailPath_;

    std::vector<std::unique_ptr<CurlConnection>> connections;
    Mutex connectionLock;
    CURLM* multi = nullptr;

    Mutex urlLock;
    std::vector<std::string> pendingUrls;
    std::vector<std::string> openingUrls;
};

}  // namespace keld::linux_platform
