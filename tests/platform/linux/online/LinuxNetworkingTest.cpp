// The transport of requests through libcurl against a loopback server: what
// the server sees, the events the caller gets, failures and time-outs on the
// fake clock, cancelling and releasing.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/object/Reference.h"
#include "engine/core/string/Md5.h"
#include "platform/linux/online/CurlConnection.h"
#include "OnlineTestSupport.h"

namespace keld::testing {
namespace {

using Reply = LoopbackHttpServer::Reply;

class LinuxNetworkingTransport : public OnlineTest {};

Reply replyOf(const std::string& body, int status = 200) {
    Reply reply;
    reply.status = status;
    reply.reason = status == 200 ? "OK" : "Whatever";
    reply.body = body;
    return reply;
}

TEST_F(LinuxNetworkingTransport, SignedPostSendsTheFormBodyWithItsLength) {
    server.script("/post", replyOf("{}"));
    NetworkingRequest* request = post("/post", {{"a", "1"}});
    ASSERT_TRUE(waitFinished(request));
    ASSERT_EQ(server.requestCount(), 1u);
    const auto seen = server.requests()[0];
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.target, "/post");
    EXPECT_EQ(seen.body, "a=1&ruskellKey=" + md5Hex(std::string("0123456789abcdefgh") + "a1" + "0123456789abcdefgh"));
    EXPECT_EQ(seen.header("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(seen.header("content-length"), std::to_string(seen.body.size()));
    EXPECT_TRUE(seen.signatureValid);
    EXPECT_TRUE(seen.header("expect").empty());
}

TEST_F(LinuxNetworkingTransport, MultipartCarriesParametersAndFileBytes) {
    server.script("/upload", replyOf("{}"));
    NetworkingRequest* request = net->createRequest(server.url("/upload"), 1);
    request->params = {{"name", "castle"}, {"level", "7"}};
    std::string file(100 * 1024, '\0');
    for (size_t i = 0; i < file.size(); ++i) file[i] = char((i * 131 + 7) & 0xff);
    request->addFileData("save", file.data(), file.size()) = "save.bin";
    net->registerRequest(request);
    ASSERT_TRUE(waitFinished(request));
    ASSERT_EQ(server.requestCount(), 1u);
    const auto seen = server.requests()[0];
    EXPECT_EQ(seen.header("content-type"), "multipart/form-data; boundary=0xRKhTmLbOuNdArY");
    EXPECT_EQ(seen.header("content-length"), std::to_string(seen.body.size()));
    EXPECT_EQ(seen.form.at("name"), "castle");
    EXPECT_EQ(seen.form.at("level"), "7");
    ASSERT_EQ(seen.files.count("save"), 1u);
    EXPECT_EQ(seen.files.at("save").fileName, "save.bin");
    EXPECT_TRUE(seen.files.at("save").data == file);
    EXPECT_TRUE(seen.signatureValid);
    EXPECT_EQ(net->typesOf(request->requestId).back(), NetworkingRequest::COMPLETE);
}

TEST_F(LinuxNetworkingTransport, GetSendsItsParametersOnlyInTheQuery) {
    server.script("/get", replyOf("{}"));
    NetworkingRequest* request = net->createRequest(server.url("/get"), 1);
    request->isSigned = false;
    request->method = NetworkingRequest::METHOD_GET;
    request->params = {{"q", "1"}};
    net->registerRequest(request);
    ASSERT_TRUE(waitFinished(request));
    ASSERT_EQ(server.requestCount(), 1u);
    const auto seen = server.requests()[0];
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.target, "/get?q=1");
    EXPECT_EQ(seen.body, "");
    EXPECT_EQ(seen.header("content-length"), "0");
}

TEST_F(LinuxNetworkingTransport, ReplyIsDeliveredInOrderThenReleased) {
    server.script("/ok", replyOf("{}"));
    NetworkingRequest* request = post("/ok");
    const int32_t id = request->requestId;
    TypedReference<NetworkingRequest> watch(request);
    ASSERT_TRUE(waitFinished(request));
    ASSERT_TRUE(watch.get());
    EXPECT_EQ(watch->getTag(), NetworkingRequest::TAG_SUCCEEDED);
    ASSERT_NE(net->last(NetworkingRequest::COMPLETE), nullptr);
    EXPECT_EQ(net->last(NetworkingRequest::COMPLETE)->data, "{}");
    std::vector<int> types = net->typesOf(id);
    types.erase(std::remove(types.begin(), types.end(), NetworkingRequest::UPLOAD_PROGRESS), types.end());
    ASSERT_GE(types.size(), 3u);
    EXPECT_EQ(types.front(), NetworkingRequest::RESPONSE_RECEIVED);
    EXPECT_EQ(types.back(), NetworkingRequest::COMPLETE);
    for (size_t i = 1; i + 1 < types.size(); ++i) EXPECT_EQ(types[i], NetworkingRequest::DATA_RECEIVED);
    // Delivered, so the next tick lets it go.
    tick();
    EXPECT_EQ(net->connectionCount(), 0u);
    deleteDeferredObjects();
    EXPECT_EQ(watch.get(), nullptr);
    net->update();
    EXPECT_EQ(net->registeredCount(), 0u);
}

TEST_F(LinuxNetworkingTransport, HttpErrorsKeepTheBodyAndFail) {
    struct Row {
        const char* path;
        int status;
        const char* body;
        const char* delivered;
    };
    const Row rows[] = {
        {"/missing", 404, "nope", "nope"},
        {"/broken", 500, "", ""},
        {"/error-text", 200, "Internal Server Error", "Internal Server Error"},
    };
    for (const Row& row : rows) server.script(row.path, replyOf(row.body, row.status));
    for (const Row& row : rows) {
        NetworkingRequest* request = post(row.path);
        const int32_t id = request->requestId;
        ASSERT_TRUE(waitFinished(request)) << row.path;
        EXPECT_EQ(net->countOf(id, NetworkingRequest::ERROR), 1) << row.path;
        EXPECT_EQ(net->countOf(id, NetworkingRequest::COMPLETE), 0) << row.path;
        const OnlineEvent* error = net->last(NetworkingRequest::ERROR);
        ASSERT_NE(error, nullptr) << row.path;
        EXPECT_EQ(error->data, row.delivered) << row.path;
    }
}

TEST_F(LinuxNetworkingTransport, BrokenRepliesFailWithBoundedMemory) {
    LoopbackHttpServer closed;
    const std::string closedUrl = closed.url("/gone");
    closed.stop();
    Reply shortBody = replyOf("0123456789");
    shortBody.contentLength = 100;
    Reply hugeAnnounced;
    hugeAnnounced.hugeBytes = 20u * 1024u * 1024u;
    Reply cut = replyOf(std::string(50, 'c'));
    cut.closeAfter = 5;
    Reply garbage = replyOf("{}");
    garbage.statusLine = "HTTP/1.1 two hundred";
    server.script("/short", shortBody);
    server.script("/huge", hugeAnnounced);
    server.script("/cut", cut);
    server.script("/garbage", garbage);
    const std::string urls[] = {closedUrl, server.url("/short"), server.url("/huge"), server.url("/cut"),
                                server.url("/garbage")};
    for (const std::string& url : urls) {
        NetworkingRequest* request = net->sendRequest(url, {});
        const int32_t id = request->requestId;
        ASSERT_TRUE(waitFinished(request)) << url;
        EXPECT_EQ(net->countOf(id, NetworkingRequest::ERROR), 1) << url;
        EXPECT_EQ(net->countOf(id, NetworkingRequest::COMPLETE), 0) << url;
        EXPECT_LE(request->receivedSize(), NetworkingRequest::kMaxReplyBytes) << url;
        tick();
        EXPECT_EQ(net->connectionCount(), 0u) << url;
    }
}

TEST_F(LinuxNetworkingTransport, PiecesWithinTheLimitNeverTimeOut) {
    Reply drip = replyOf(std::string(200, 'd'));
    drip.pieces = 20;
    drip.pieceDelay = 14.0;
    server.script("/drip", drip);
    NetworkingRequest* request = net->createRequest(server.url("/drip"), 1);
    // 20 pieces take 280 s: within ten times a 30 s time-out.
    request->timeout = 30.0f;
    net->registerRequest(request);
    const int32_t id = request->requestId;
    ASSERT_TRUE(tickUntil([&] { return net->countOf(id, NetworkingRequest::RESPONSE_RECEIVED) == 1; }));
    for (int piece = 1; piece <= 20; ++piece) {
        clock.clock.advance(14.0);
        ASSERT_TRUE(tickUntil([&] { return request->receivedSize() >= size_t(piece) * 10; })) << piece;
        ASSERT_EQ(net->countOf(id, NetworkingRequest::ERROR), 0) << piece;
    }
    ASSERT_TRUE(waitFinished(request));
    EXPECT_EQ(net->countOf(id, NetworkingRequest::COMPLETE), 1);
}

// The server sends its header, then waits: the reply has started.
NetworkingRequest* startStalled(OnlineTest& test, LoopbackHttpServer& server, RecordingLinuxNetworking* net,
                                float timeout) {
    Reply stall = replyOf("never");
    stall.stall = true;
    server.script("/stall", stall);
    NetworkingRequest* request = net->createRequest(server.url("/stall"), 1);
    request->timeout = timeout;
    net->registerRequest(request);
    return request;
}

TEST_F(LinuxNetworkingTransport, AStallFailsAtTheInactivityLimit) {
    NetworkingRequest* request = startStalled(*this, server, net, 15.0f);
    const int32_t id = request->requestId;
    ASSERT_TRUE(tickUntil([&] { return net->countOf(id, NetworkingRequest::RESPONSE_RECEIVED) == 1; }));
    clock.clock.advance(14.9);
    for (int i = 0; i < 5; ++i) tick();
    EXPECT_EQ(net->countOf(id, NetworkingRequest::ERROR), 0);
    clock.clock.advance(0.1);
    tick();
    EXPECT_EQ(net->countOf(id, NetworkingRequest::ERROR), 1);
    tick();
    EXPECT_EQ(net->connectionCount(), 0u);
    EXPECT_TRUE(eventually([&] { return server.connectionsDone() == 1; }, 10.0));
}

TEST_F(LinuxNetworkingTransport, NoTimeoutStillHasTheTotalLimit) {
    NetworkingRequest* request = startStalled(*this, server, net, 0.0f);
    const int32_t id = request->requestId;
    ASSERT_TRUE(tickUntil([&] { return net->countOf(id, NetworkingRequest::RESPONSE_RECEIVED) == 1; }));
    clock.clock.advance(100.0);
    tick();
    clock.clock.advance(49.0);
    tick();
    EXPECT_EQ(net->countOf(id, NetworkingRequest::ERROR), 0);
    clock.clock.advance(1.0);
    tick();
    EXPECT_EQ(net->countOf(id, NetworkingRequest::ERROR), 1);
}

TEST_F(LinuxNetworkingTransport, ASteadyDripFailsAtTheTotalLimit) {
    Reply drip = replyOf(std::string(120, 'd'));
    drip.pieces = 12;
    drip.pieceDelay = 14.0;
    server.script("/drip", drip);
    NetworkingRequest* request = post("/drip");
    const int32_t id = request->requestId;
    ASSERT_TRUE(tickUntil([&] { return net->countOf(id, NetworkingRequest::RESPONSE_RECEIVED) == 1; }));
    for (int piece = 1; piece <= 10; ++piece) {
        clock.clock.advance(14.0);
        ASSERT_TRUE(tickUntil([&] { return request->receivedSize() >= size_t(piece) * 10; })) << piece;
    }
    clock.clock.advance(9.0);  // 149 s since the start
    tick();
    EXPECT_EQ(net->countOf(id, NetworkingRequest::ERROR), 0);
    clock.clock.advance(1.0);
    tick();
    EXPECT_EQ(net->countOf(id, NetworkingRequest::ERROR), 1);
}

TEST_F(LinuxNetworkingTransport, CancelMidReplyFailsOnceAndReleases) {
    NetworkingRequest* request = startStalled(*this, server, net, 15.0f);
    const int32_t id = request->requestId;
    TypedReference<NetworkingRequest> watch(request);
    ASSERT_TRUE(tickUntil([&] { return net->countOf(id, NetworkingRequest::RESPONSE_RECEIVED) == 1; }));
    ASSERT_NE(net->findConnection(id), nullptr);
    net->cancelRequest(id);
    EXPECT_EQ(net->countOf(id, NetworkingRequest::ERROR), 1);
    EXPECT_EQ(net->findConnection(id), nullptr);
    EXPECT_EQ(net->connectionCount(), 0u);
    net->cancelRequest(id);
    for (int i = 0; i < 3; ++i) tick();
    EXPECT_EQ(net->countOf(id, NetworkingRequest::ERROR), 1);
    deleteDeferredObjects();
    EXPECT_EQ(watch.get(), nullptr);
    EXPECT_TRUE(eventually([&] { return server.connectionsDone() == 1; }, 10.0));
}

TEST_F(LinuxNetworkingTransport, ARequestItsOwnerDestroysLosesItsConnection) {
    NetworkingRequest* request = startStalled(*this, server, net, 15.0f);
    const int32_t id = request->requestId;
    ASSERT_TRUE(tickUntil([&] { return net->countOf(id, NetworkingRequest::RESPONSE_RECEIVED) == 1; }));
    delete request;
    EXPECT_EQ(net->connectionCount(), 1u);
    net->mainThreadTick();
    EXPECT_EQ(net->connectionCount(), 0u);
    EXPECT_TRUE(eventually([&] { return server.connectionsDone() == 1; }, 10.0));
}

TEST_F(LinuxNetworkingTransport, ARequestBuiltTooLateIsNeverSentAndIsReleased) {
    server.script("/late", replyOf("{}"));
    NetworkingRequest* request = post("/late", {{"a", "1"}});
    const int32_t id = request->requestId;
    TypedReference<NetworkingRequest> watch(request);
    clock.clock.advance(0.6);  // the tick stalled
    tick();
    EXPECT_EQ(net->typesOf(id), std::vector<int>{NetworkingRequest::ERROR});
    EXPECT_EQ(net->connectionCount(), 0u);
    tick();
    deleteDeferredObjects();
    EXPECT_EQ(watch.get(), nullptr);
    net->update();
    EXPECT_EQ(net->registeredCount(), 0u);
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(LinuxNetworkingTransport, RedeemThroughTheService) {
    server.script("/redeem/sv2/A%20B", replyOf(R"({"redeem":{"data":{"gold":5}}})"));
    net->setGameId("sv2");
    net->redeemCode("A B");
    ASSERT_TRUE(tickUntil([&] { return net->last(INetworking::REDEEM_SUCCESS) != nullptr; }));
    ASSERT_EQ(server.requestCount(), 1u);
    const auto seen = server.requests()[0];
    EXPECT_EQ(seen.target, "/redeem/sv2/A%20B");
    EXPECT_EQ(seen.form.at("redeemKey"), "A B");
    EXPECT_TRUE(seen.signatureValid);
    EXPECT_EQ(net->data().child("redeem").child("data").child("gold").intValue(), 5);
    EXPECT_EQ(net->last(INetworking::REDEEM_FAILED), nullptr);
}

TEST_F(LinuxNetworkingTransport, HeaderFieldsAreSentInNameOrderAndLineBreaksNever) {
    server.script("/headers", replyOf("{}"));
    NetworkingRequest* request = net->createRequest(server.url("/headers"), 1);
    request->headers = {{"X-B", "2"}, {"X-A", "1"}, {"X-Evil", "x\r\nX-Injected: 1"}};
    net->registerRequest(request);
    ASSERT_TRUE(waitFinished(request));
    const auto seen = server.requests().at(0);
    EXPECT_EQ(seen.header("x-a"), "1");
    EXPECT_EQ(seen.header("x-b"), "2");
    EXPECT_EQ(seen.headers.count("x-evil"), 0u);
    EXPECT_EQ(seen.headers.count("x-injected"), 0u);
}

TEST_F(LinuxNetworkingTransport, AnIdleTickDoesNothing) {
    for (int i = 0; i < 3; ++i) tick();
    EXPECT_EQ(net->connectionCount(), 0u);
    EXPECT_TRUE(net->delivered.empty());
    EXPECT_TRUE(launcher.launched.empty());
}

}  // namespace
}  // namespace keld::testing
