#pragma once
// An HTTP/1.1 server of our own for the networking tests and benchmarks: it
// listens on 127.0.0.1 (port 0: the system picks one) in a thread of its own,
// reads each request (request line, headers, a Content-Length body, all
// bounded), parses url-encoded and multipart bodies, checks the "ruskellKey"
// signature, records the request and answers from a script per path: status,
// headers, body, the body in pieces with delays on the process clock (a fake
// clock in tests), a stall, a close part-way, a wrong Content-Length, a huge
// body, a malformed status line. One connection at a time, closed after each
// reply. Every wait is bounded or ends when the server stops.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/app/NetworkingRequest.h"
#include "engine/app/RequestSignature.h"
#include "engine/core/os/Clock.h"
#include "engine/core/string/Md5.h"

namespace keld::testing {

class LoopbackHttpServer {
public:
    static constexpr size_t kMaxHeaderBytes = 64 * 1024;
    static constexpr size_t kMaxBodyBytes = 32u * 1024u * 1024u;

    struct Reply {
        int status = 200;
        std::string reason = "OK";
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        // The body in this many pieces, piece k sent once `pieceDelay`
        // process-clock seconds passed k times since the header.
        int pieces = 1;
        double pieceDelay = 0.0;
        // After the header nothing more is sent until the server stops.
        bool stall = false;
        // The connection closes after this many body bytes.
        size_t closeAfter = SIZE_MAX;
        // Announced instead of the body's length (-1: the true length).
        int64_t contentLength = -1;
        bool omitContentLength = false;
        // A generated body of this many bytes replaces `body`.
        size_t hugeBytes = 0;
        // Sent instead of the status line when not empty.
        std::string statusLine;
    };

    struct FilePart {
        std::string fileName;
        std::string data;
    };

    struct Request {
        std::string method;
        std::string target;  // path and query as sent
        std::string path;
        std::string query;
        std::map<std::string, std::string> headers;  // names in lower case
        std::string body;
        std::map<std::string, std::string> form;  // url-encoded or multipart fields
        std::map<std::string, FilePart> files;
        bool signatureValid = false;
        std::string header(const std::string& name) const {
            auto found = headers.find(name);
            return found == headers.end() ? std::string() : found->second;
        }
    };

    // `salt` checks mode-1 signatures; mode 2 is checked with the head and
    // tail when given.
    explicit LoopbackHttpServer(std::string salt = "0123456789abcdefgh") : salt_(std::move(salt)) { start(); }
    ~LoopbackHttpServer() { stop(); }
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    void setModeTwo(const std::array<uint8_t, 8>& head, const std::array<uint8_t, 8>& tail) {
        std::lock_guard<std::mutex> hold(lock_);
        modeTwo_ = true;
        head_ = head;
        tail_ = tail;
    }

    int port() const { return port_; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    // The reply of a path (the query not counted); 404 "not found" otherwise.
    void script(const std::string& path, Reply reply) {
        std::lock_guard<std::mutex> hold(lock_);
        scripts_[path] = std::move(reply);
    }
    std::vector<Request> requests() const {
        std::lock_guard<std::mutex> hold(lock_);
        return requests_;
    }
    size_t requestCount() const {
        std::lock_guard<std::mutex> hold(lock_);
        return requests_.size();
    }
    int piecesSent() const { return piecesSent_.load(); }
    // Connections that ended (the reply sent, cut or refused).
    int connectionsDone() const { return connectionsDone_.load(); }

    void stop() {
        if (stopping_.exchange(true)) return;
        {
            std::lock_guard<std::mutex> hold(socketLock_);
            if (client_ >= 0) ::shutdown(client_, SHUT_RDWR);
        }
        if (thread_.joinable()) thread_.join();
        if (listener_ >= 0) ::close(listener_);
        listener_ = -1;
    }

    // Helpers shared with the tests.
    static std::string percentDecode(const std::string& text) {
        std::string out;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '+') {
                out += ' ';
            } else if (text[i] == '%' && i + 2 < text.size() && isxdigit((unsigned char)text[i + 1]) &&
                       isxdigit((unsigned char)text[i + 2])) {
                out += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                out += text[i];
            }
        }
        return out;
    }
    static std::map<std::string, std::string> parseForm(const std::string& text) {
        std::map<std::string, std::string> out;
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find('&', at);
            if (end == std::string::npos) end = text.size();
            const std::string pair = text.substr(at, end - at);
            const size_t eq = pair.find('=');
            if (eq != std::string::npos) out[percentDecode(pair.substr(0, eq))] = percentDecode(pair.substr(eq + 1));
            at = end + 1;
        }
        return out;
    }

private:
    void start() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 16);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { run(); });
    }

    void run() {
        while (!stopping_) {
            pollfd waiting{listener_, POLLIN, 0};
            if (::poll(&waiting, 1, 10) <= 0) continue;
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            {
                std::lock_guard<std::mutex> hold(socketLock_);
                client_ = client;
            }
            serve(client);
            {
                std::lock_guard<std::mutex> hold(socketLock_);
                client_ = -1;
            }
            ::close(client);
            connectionsDone_.fetch_add(1);
        }
    }

    // Reads until `want` bytes are in `buffer`, the peer closes, the server
    // stops or 10 s of real time pass.
    bool readMore(int client, std::string& buffer) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!stopping_ && std::chrono::steady_clock::now() < deadline) {
            pollfd waiting{client, POLLIN, 0};
            if (::poll(&waiting, 1, 10) <= 0) continue;
            char chunk[65536];
            const ssize_t got = ::recv(client, chunk, sizeof chunk, 0);
            if (got <= 0) return false;
            buffer.append(chunk, size_t(got));
            return true;
        }
        return false;
    }

    bool sendAll(int client, const char* bytes, size_t length) {
        size_t done = 0;
        while (done < length && !stopping_) {
            pollfd waiting{client, POLLOUT, 0};
            if (::poll(&waiting, 1, 10) <= 0) continue;
            const ssize_t put = ::send(client, bytes + done, length - done, MSG_NOSIGNAL);
            if (put <= 0) return false;
            done += size_t(put);
        }
        return done == length;
    }

    void waitOnProcessClock(double until) {
        while (!stopping_ && processClock().steadySeconds() < until) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    void serve(int client) {
        std::string buffer;
        size_t headerEnd;
        while ((headerEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
            if (buffer.size() > kMaxHeaderBytes || !readMore(client, buffer)) return;
        }
        Request request;
        const std::string head = buffer.substr(0, headerEnd);
        size_t lineEnd = head.find("\r\n");
        const std::string requestLine = head.substr(0, lineEnd);
        const size_t space1 = requestLine.find(' ');
        const size_t space2 = requestLine.rfind(' ');
        if (space1 == std::string::npos || space2 == space1) return;
        request.method = requestLine.substr(0, space1);
        request.target = requestLine.substr(space1 + 1, space2 - space1 - 1);
        const size_t question = request.target.find('?');
        request.path = request.target.substr(0, question);
        if (question != std::string::npos) request.query = request.target.substr(question + 1);
        size_t at = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
        while (at < head.size()) {
            size_t end = head.find("\r\n", at);
            if (end == std::string::npos) end = head.size();
            const std::string line = head.substr(at, end - at);
            const size_t colon = line.find(':');
            if (colon != std::string::npos) {
                std::string name = line.substr(0, colon);
                std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(tolower(c)); });
                size_t valueStart = colon + 1;
                while (valueStart < line.size() && line[valueStart] == ' ') ++valueStart;
                request.headers[name] = line.substr(valueStart);
            }
            at = end + 2;
        }
        size_t bodyLength = 0;
        if (!request.header("content-length").empty()) bodyLength = std::stoull(request.header("content-length"));
        if (bodyLength > kMaxBodyBytes) return;
        buffer.erase(0, headerEnd + 4);
        while (buffer.size() < bodyLength) {
            if (!readMore(client, buffer)) return;
        }
        request.body = buffer.substr(0, bodyLength);
        parseBody(request);

        Reply reply;
        bool scripted = false;
        {
            std::lock_guard<std::mutex> hold(lock_);
            auto found = scripts_.find(request.path);
            if (found != scripts_.end()) {
                reply = found->second;
                scripted = true;
            }
            requests_.push_back(request);
        }
        if (!scripted) {
            reply.status = 404;
            reply.reason = "Not Found";
            reply.body = "not found";
        }
        answer(client, reply);
    }

    void parseBody(Request& request) {
        const std::string type = request.header("content-type");
        const std::string multipart = "multipart/form-data; boundary=";
        if (type.rfind(multipart, 0) == 0) {
            parseMultipart(request, type.substr(multipart.size()));
        } else if (request.method == "GET") {
            request.form = parseForm(request.query);
        } else {
            request.form = parseForm(request.body);
        }
        auto signature = request.form.find(NetworkingRequest::kSignatureField);
        if (signature == request.form.end()) return;
        RequestSignature::Parameters params;
        for (const auto& [key, value] : request.form) {
            if (key != NetworkingRequest::kSignatureField) params[key] = value;
        }
        std::string text;
        for (const auto& [key, value] : params) text += key + value;
        std::lock_guard<std::mutex> hold(lock_);
        if (md5Hex(salt_ + text + salt_) == signature->second) {
            request.signatureValid = true;
        } else if (modeTwo_) {
            RequestSignature::Files files;
            for (const auto& [field, part] : request.files) {
                files[field].fileName = part.fileName;
                files[field].data.assign(part.data.begin(), part.data.end());
            }
            request.signatureValid = RequestSignature::modeTwo(head_, tail_, params, files) == signature->second;
        }
    }

    static void parseMultipart(Request& request, const std::string& boundary) {
        const std::string& body = request.body;
        const std::string delimiter = "--" + boundary;
        size_t at = body.find(delimiter);
        while (at != std::string::npos) {
            at += delimiter.size();
            if (body.compare(at, 2, "--") == 0) break;
            if (body.compare(at, 2, "\r\n") != 0) break;
            at += 2;
            const size_t headEnd = body.find("\r\n\r\n", at);
            if (headEnd == std::string::npos) break;
            const std::string partHead = body.substr(at, headEnd - at);
            const size_t next = body.find("\r\n" + delimiter, headEnd + 4);
            if (next == std::string::npos) break;
            const std::string data = body.substr(headEnd + 4, next - headEnd - 4);
            const std::string name = quoted(partHead, "name=\"");
            if (partHead.find("filename=\"") != std::string::npos) {
                request.files[name] = FilePart{quoted(partHead, "filename=\""), data};
            } else {
                request.form[name] = data;
            }
            at = next + 2;
        }
    }

    static std::string quoted(const std::string& text, const std::string& start) {
        size_t at = text.find(start);
        // "name=" must not match inside "filename=".
        while (at != std::string::npos && at > 0 && start == "name=\"" && text[at - 1] == 'e') {
            at = text.find(start, at + 1);
        }
        if (at == std::string::npos) return {};
        at += start.size();
        const size_t end = text.find('"', at);
        return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    }

    void answer(int client, const Reply& reply) {
        std::string body = reply.body;
        if (reply.hugeBytes > 0) body.assign(reply.hugeBytes, 'x');
        std::string head = !reply.statusLine.empty()
                               ? reply.statusLine + "\r\n"
                               : "HTTP/1.1 " + std::to_string(reply.status) + " " + reply.reason + "\r\n";
        for (const auto& [name, value] : reply.headers) head += name + ": " + value + "\r\n";
        if (!reply.omitContentLength) {
            head += "Content-Length: " +
                    std::to_string(reply.contentLength >= 0 ? reply.contentLength : int64_t(body.size())) + "\r\n";
        }
        head += "Connection: close\r\n\r\n";
        // Read before the header goes out: once the client has it, a test may
        // move the clock on.
        const double started = processClock().steadySeconds();
        if (!sendAll(client, head.data(), head.size())) return;
        if (reply.stall) {
            // Until the server stops or the client gives up.
            while (!stopping_) {
                pollfd waiting{client, POLLIN, 0};
                if (::poll(&waiting, 1, 1) <= 0) continue;
                char ignored[512];
                if (::recv(client, ignored, sizeof ignored, 0) <= 0) return;
            }
            return;
        }
        const size_t limit = std::min(reply.closeAfter, body.size());
        const int pieces = std::max(1, reply.pieces);
        const size_t pieceBytes = (body.size() + size_t(pieces) - 1) / size_t(pieces);
        size_t sent = 0;
        for (int piece = 0; piece < pieces && sent < limit; ++piece) {
            if (reply.pieceDelay > 0) waitOnProcessClock(started + reply.pieceDelay * (piece + 1));
            if (stopping_) return;
            const size_t count = std::min(pieceBytes, limit - sent);
            if (!sendAll(client, body.data() + sent, count)) return;
            sent += count;
            piecesSent_.fetch_add(1);
        }
    }

    std::string salt_;
    bool modeTwo_ = false;
    std::array<uint8_t, 8> head_{};
    std::array<uint8_t, 8> tail_{};
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::mutex socketLock_;
    int client_ = -1;
    mutable std::mutex lock_;
    std::map<std::string, Reply> scripts_;
    std::vector<Request> requests_;
    std::atomic<int> piecesSent_{0};
    std::atomic<int> connectionsDone_{0};
};

}  // namespace keld::testing
