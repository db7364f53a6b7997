#include "platform/linux/online/LinuxNetworking.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "engine/app/WebServiceSettings.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/Clock.h"
#include "engine/core/os/Log.h"
#include "engine/files/FileLocations.h"
#include "platform/linux/online/CurlConnection.h"
#include "platform/linux/online/DesktopLauncher.h"

namespace keld::linux_platform {

namespace {


double steadyNow() { return processClock().steadySeconds(); }

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool isUrlCharacter(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
        case '-': case '.': case '_': case '~': case ':': case '/': case '?': case '#': case '[': case ']':
        case '@': case '!': case '$': case '&': case '\'': case '(': case ')': case '*': case '+': case ',':
        case ';': case '=':
            return true;
        default:
            return false;
    }
}

std::string lowerPrefix(const std::string& text, size_t length) {
    std::string out = text.substr(0, length);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return out;
}

// The scheme alone, for the log: the rest of an address may carry a token.
std::string schemeOf(const std::string& url) {
    const size_t colon = url.find(':');
    if (colon == std::string::npos || colon > 16) return "(none)";
    return url.substr(0, colon + 1);
}

// The address as a mailto: URI's path: anything that could start a query or
// an escape is escaped.
std::string mailtoAddress(const std::string& address) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : address) {
        const auto u = static_cast<unsigned char>(c);
        if (u > ' ' && u < 0x7f && c != '?' && c != '&' && c != '#' && c != '%' && c != '"' && c != '<' && c != '>') {
            out += c;
        } else {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 15];
        }
    }
    return out;
}

bool isFile(const std::string& path) {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

LinuxNetworking::LinuxNetworking() {
    className_ = "LinuxNetworking";
    static std::once_flag curlReady;
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi = curl_multi_init();
    GlobalEvents::addEventListener(GlobalEvents::UPDATE, SpecificFunctor(this, &LinuxNetworking::onGameUpdate));
    GlobalEvents::addEventListener(GlobalEvents::MAIN_THREAD_UPDATE,
                                   SpecificFunctor(this, &LinuxNetworking::mainThreadTick));
}

LinuxNetworking::~LinuxNetworking() {
    GlobalEvents::removeEventListener(GlobalEvents::UPDATE, SpecificFunctor(this, &LinuxNetworking::onGameUpdate));
    GlobalEvents::removeEventListener(GlobalEvents::MAIN_THREAD_UPDATE,
                                      SpecificFunctor(this, &LinuxNetworking::mainThreadTick));
    {
        ScopedLock table(requestTableLock());
        ScopedLock guard(connectionLock);
        connections.clear();
    }
    if (multi) curl_multi_cleanup(multi);
    multi = nullptr;
}

// --- Mail --------------------------------------------------------------------

void LinuxNetworking::composeMail(const std::string& recipient, const std::string& subject, const std::string& body,
                                  const std::string& attachment) {
    if (recipient.empty()) return;
    OutgoingMail next{recipient, subject, body, {}};
    if (!attachment.empty()) {
        // A name, not a path: nothing outside the documents folder is attached.
        if (attachment.find('/') != std::string::npos || attachment == "." || attachment == "..") {
            logMessage("LinuxNetworking: an attachment name holding a path was refused");
        } else {
            next.attachmentPath = File::documentsDirectory() + attachment;
        }
    }
    ScopedLock guard(mailLock);
    mail = std::move(next);
    mailWaiting = true;
}

std::string LinuxNetworking::outboxFolder() { return File::documentsDirectory() + MailOutbox::kFolder; }

std::string LinuxNetworking::lastMailPath() const {
    ScopedLock guard(const_cast<Mutex&>(mailLock));
    return lastMailPath_;
}

void LinuxNetworking::sendPendingMail() {
    OutgoingMail sending;
    {
        ScopedLock guard(mailLock);
        if (!mailWaiting) return;
        sending = std::move(mail);
        mail = OutgoingMail();
        mailWaiting = false;
    }
    if (File::documentsDirectory().empty()) {
        logMessage("LinuxNetworking: no documents folder, the mail was dropped");
        return;
    }
    const std::string path = MailOutbox::write(outboxFolder(), sending);
    if (path.empty()) return;
    {
        ScopedLock guard(mailLock);
        lastMailPath_ = path;
    }
    DesktopLauncher& launcher = DesktopLauncher::current();
    if (!launcher.hasProgram("xdg-email")) {
        logMessage("LinuxNetworking: the mail waits in the outbox (no desktop mail program)");
        return;
    }
    std::vector<std::string> argv = {"xdg-email", "--utf8", "--subject", MailOutbox::headerSafe(sending.subject),
                                     "--body", sending.body};
    if (isFile(sending.attachmentPath)) {
        argv.push_back("--attach");
        argv.push_back(sending.attachmentPath);
    }
    argv.push_back("mailto:" + mailtoAddress(MailOutbox::headerSafe(sending.recipient)));
    launcher.launch(argv);
}

// --- Links -------------------------------------------------------------------

std::string LinuxNetworking::percentEscape(const std::string& url) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(url.size() + 16);
    for (size_t i = 0; i < url.size(); ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        if (isUrlCharacter(c) || (c == '%' && i + 2 < url.size() && isHexDigit(url[i + 1]) && isHexDigit(url[i + 2]))) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

bool LinuxNetworking::isOpenableUrl(const std::string& url) {
    return lowerPrefix(url, 5) == "http:" || lowerPrefix(url, 6) == "https:" || lowerPrefix(url, 7) == "mailto:";
}

void LinuxNetworking::queueUrl(std::string url) {
    if (!isOpenableUrl(url)) {
        logMessage("LinuxNetworking: a %s address has no handler here and was dropped", schemeOf(url).c_str());
        return;
    }
    ScopedLock guard(urlLock);
    pendingUrls.push_back(std::move(url));
}

void LinuxNetworking::openUrl(const std::string& url) { queueUrl(percentEscape(url)); }

void LinuxNetworking::openPendingUrls() {
    {
        ScopedLock guard(urlLock);
        if (pendingUrls.empty()) return;
        openingUrls.swap(pendingUrls);
    }
    DesktopLauncher& launcher = DesktopLauncher::current();
    for (const std::string& url : openingUrls) launcher.launch({"xdg-open", url});
    openingUrls.clear();
}

void LinuxNetworking::openAppStorePage(const std::string& appId) { openUrl("itms-apps://itunes.apple.com/apps/id" + appId); }

void LinuxNetworking::openDeveloperPage() {
    const std::string page = WebServiceSettings::snapshot()->developerPage;
    if (page.empty()) logMessage("LinuxNetworking: no developer page is set");
    else queueUrl(page);
}

void LinuxNetworking::openRatePage(int appId) {
    char url[96];
    std::snprintf(url, sizeof url, "itms-apps://itunes.apple.com/app/id%d", appId);
    queueUrl(url);
}

void LinuxNetworking::searchAppStore(const std::string& term) {
    const std::string site = WebServiceSettings::snapshot()->storeSearch;
    if (site.empty()) {
        logMessage("LinuxNetworking: no store search address is set");
        return;
    }
    openUrl(site + "/WebObjects/MZSearch.woa/wa/search?WOURLEncoding=ISO8859_1&lang=1&output=lm&term=" + term +
            "&media=software");
}

void LinuxNetworking::openSocialPage() {
    const std::string page = WebServiceSettings::snapshot()->socialPage;
    if (page.empty()) logMessage("LinuxNetworking: no social page is set");
    else openUrl(page);
}

void LinuxNetworking::openSocialLink() {
    const std::string page = WebServiceSettings::snapshot()->socialLink;
    if (page.empty()) logMessage("LinuxNetworking: no social link is set");
    else openUrl(page);
}

void LinuxNetworking::openCommunityPage() {
    const std::string page = WebServiceSettings::snapshot()->communityPage;
    if (page.empty()) logMessage("LinuxNetworking: no community page is set");
    else openUrl(page);
}

void LinuxNetworking::openMailLink(const std::string& address) { openUrl("mailto:" + address); }

void LinuxNetworking::openSmsLink(const std::string& number) { openUrl("sms:" + number); }

void LinuxNetworking::openMapSearch(const std::string& query) {
    const std::string site = WebServiceSettings::snapshot()->mapSearch;
    if (site.empty()) {
        logMessage("LinuxNetworking: no map search address is set");
        return;
    }
    openUrl(site + "/maps?q=" + query);
}

void LinuxNetworking::callPhone(const std::string& number) { queueUrl("tel://" + number); }

// --- Requests ----------------------------------------------------------------

CurlConnection* LinuxNetworking::findConnection(int32_t requestId) {
    ScopedLock guard(connectionLock);
    for (const auto& connection : connections) {
        if (connection->requestId == requestId) return connection.get();
    }
    return nullptr;
}

size_t LinuxNetworking::connectionCount() {
    ScopedLock guard(connectionLock);
    return connections.size();
}

void LinuxNetworking::startPendingRequests() {
    ScopedLock table(requestTableLock());
    ScopedLock guard(connectionLock);
    const double now = steadyNow();
    for (const auto& [id, entry] : requestTable()) {
        NetworkingRequest* request = entry.get();
        if (!request || request->isReleased() || request->getTag() != NetworkingRequest::TAG_QUEUED) continue;
        if (!request->isBodyBuilt()) request->buildBody();
        if (!request->isSendable()) {
            failRequest(request);
            continue;
        }
        auto connection = std::make_unique<CurlConnection>(*this, id);
        const bool connected = multi && connection->connect(multi, *request, now);
        request->onConnectionStarted(connected);
        request->setTag(NetworkingRequest::TAG_SENT);
        // A transfer that could not even be made is a failure the caller hears of.
        if (!connected) {
            logMessage("LinuxNetworking: request %d could not be started", int(id));
            failRequest(request);
        }
        connections.push_back(std::move(connection));
    }
}

void LinuxNetworking::driveTransfers() {
    ScopedLock table(requestTableLock());
    ScopedLock guard(connectionLock);
    if (connections.empty() || !multi) return;
    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    const double now = steadyNow();
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        CurlConnection* connection = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &connection);
        if (connection) connection->onTransferDone(message->data.result, now);
    }
}

void LinuxNetworking::checkTimeouts() {
    ScopedLock table(requestTableLock());
    ScopedLock guard(connectionLock);
    const double now = steadyNow();
    for (const auto& connection : connections) {
        if (connection->finished) continue;
        NetworkingRequest* request = connection->request();
        if (!request) {
            // Its owner destroyed it: nobody waits for the reply.
            connection->cancelConnection();
            connection->finishConnection();
            continue;
        }
        const double idle = now - connection->timeoutTimer;
        const double limit = std::max(double(requestTimeout), double(request->timeout));
        const bool idleTooLong = idle >= requestTimeout && request->timeout > 0 && idle >= request->timeout;
        const bool tooLong = now - connection->startedAt >= kTotalLimitFactor * limit;
        if (!idleTooLong && !tooLong && !request->isFinished()) continue;
        if (!request->isFinished()) {
            logMessage("LinuxNetworking: request %d timed out (%s)", int(connection->requestId),
                       idleTooLong ? "no activity" : "too long in all");
            request->notify(NetworkingRequest::ERROR);
        }
        connection->cancelConnection();
        connection->finishConnection();
    }
    releaseFinished();
}

void LinuxNetworking::releaseFinished() {
    for (auto at = connections.begin(); at != connections.end();) {
        CurlConnection& connection = **at;
        if (!connection.finished) {
            ++at;
            continue;
        }
        NetworkingRequest* request = connection.request();
        if (request && !request->isReleasable()) {
            ++at;
            continue;
        }
        if (request && !request->isReleased()) request->destroy(true);
        at = connections.erase(at);
    }
    // A request that failed before it was sent has no connection; it goes
    // once its events were delivered.
    for (const auto& [id, entry] : requestTable()) {
        NetworkingRequest* request = entry.get();
        if (!request || request->isReleased() || request->getTag() != NetworkingRequest::TAG_FAILED) continue;
        const bool connected = std::any_of(connections.begin(), connections.end(),
                                           [id = id](const auto& connection) { return connection->requestId == id; });
        if (!connected && request->isReleasable()) request->destroy(true);
    }
}

void LinuxNetworking::cancelAll() {
    ScopedLock table(requestTableLock());
    ScopedLock guard(connectionLock);
    for (const auto& connection : connections) {
        if (connection->finished) continue;
        NetworkingRequest* request = connection->request();
        if (request && !request->isFinished()) request->notify(NetworkingRequest::ERROR);
        connection->cancelConnection();
        connection->finishConnection();
    }
    releaseFinished();
}

void LinuxNetworking::cancelRequest(int32_t requestId) {
    TypedReference<NetworkingRequest> cancelled;
    {
        ScopedLock table(requestTableLock());
        ScopedLock guard(connectionLock);
        NetworkingRequest* request = findRequest(requestId);
        auto found = std::find_if(connections.begin(), connections.end(),
                                  [requestId](const auto& connection) { return connection->requestId == requestId; });
        if (found != connections.end() && (*found)->finished) return;
        cancelled.reset(request);
        if (found != connections.end()) {
            if (request && !request->isFinished()) request->notify(NetworkingRequest::ERROR);
            connections.erase(found);
        }
    }
    update();
    // The main thread's tick reads and sets the release mark under the table
    // lock too.
    ScopedLock table(requestTableLock());
    if (NetworkingRequest* request = cancelled.get(); request && !request->isReleased()) request->destroy(true);
}

void LinuxNetworking::mainThreadTick() {
    sendPendingMail();
    openPendingUrls();
    startPendingRequests();
    driveTransfers();
    checkTimeouts();
}

}  // namespace keld::linux_platform
