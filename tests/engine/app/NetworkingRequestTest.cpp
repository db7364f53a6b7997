// One request's wire form (signature, form and multipart bodies, the build
// time limit) and its reports from the transport, delivered on the request
// and on the service.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "NetworkingTestSupport.h"
#include "engine/app/RequestSignature.h"
#include "engine/core/string/Md5.h"

namespace keld::testing {
namespace {

using RequestBody = NetworkingTest;
using RequestReports = NetworkingTest;

std::string salted(const std::string& p) { return md5Hex(std::string(kTestSalt) + p + kTestSalt); }

std::string multipartOf(const NetworkingRequest& r) {
    const std::vector<uint8_t>& body = r.builtMultipartBody();
    return std::string(body.begin(), body.end());
}

TEST_F(RequestBody, FormBodiesAndSignatures) {
    struct Row {
        const char* name;
        std::vector<std::pair<std::string, std::string>> params;
        bool isSigned;
        std::string body;  // "#" stands for the expected signature
        std::string p;     // the signed parameter text
    };
    const std::vector<Row> rows = {
        {"redeem", {{"redeem", "1"}, {"redeemKey", "A&B"}}, true, "redeem=1&redeemKey=A%26B&ruskellKey=#",
         "redeem1redeemKeyA&B"},
        {"percent first", {{"v", "%="}}, true, "v=%25%3d&ruskellKey=#", "v%="},
        {"no parameters", {}, true, "ruskellKey=#", ""},
        {"empty key and empty value", {{"", "skipped"}, {"k", ""}}, true, "k=&ruskellKey=#", "k"},
        {"unsigned", {{"a", "b c"}, {"b", "/"}}, false, "a=b%20c&b=%2f", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        NetworkingRequest* r = request();
        for (const auto& [key, value] : row.params) r->params[key] = value;
        r->isSigned = row.isSigned;
        ASSERT_TRUE(r->buildBody());
        std::string expected = row.body;
        const std::string signature = row.isSigned ? salted(row.p) : std::string();
        if (auto at = expected.find('#'); at != std::string::npos) expected.replace(at, 1, signature);
        EXPECT_EQ(r->getFormBody(), expected);
        EXPECT_EQ(r->getSignature(), signature);
        EXPECT_TRUE(r->isSendable());
        delete r;
    }
}

TEST_F(RequestBody, GetPutsTheBodyInTheQueryUnlessAFileIsSent) {
    NetworkingRequest* get = request("http://svc.test/q");
    get->method = NetworkingRequest::METHOD_GET;
    get->isSigned = false;
    ASSERT_TRUE(get->buildBody());
    EXPECT_EQ(get->getMethod(), NetworkingRequest::METHOD_GET);
    EXPECT_EQ(get->getFullUrl(), "http://svc.test/q?");
    EXPECT_EQ(get->getFormBody(), "");  // a GET sends no body

    get->params["a"] = "1";
    ASSERT_TRUE(get->buildBody());
    EXPECT_EQ(get->getFullUrl(), "http://svc.test/q?a=1");

    NetworkingRequest* withFile = request("http://svc.test/u");
    withFile->method = NetworkingRequest::METHOD_GET;
    withFile->isSigned = false;
    withFile->addFileData("f", "xy", 2) = "n.bin";
    ASSERT_TRUE(withFile->buildBody());
    EXPECT_EQ(withFile->getMethod(), NetworkingRequest::METHOD_POST);
    EXPECT_EQ(withFile->getFullUrl(), "http://svc.test/u");
    size_t length = 0;
    ASSERT_NE(withFile->getMultipartBody(&length), nullptr);
    EXPECT_GT(length, 0u);
    EXPECT_EQ(withFile->getFormBody(), "");
}

TEST_F(RequestBody, MultipartBytes) {
    NetworkingRequest* r = request();
    r->params["a"] = "1";
    r->params[""] = "skipped";
    r->addFileData("f", "xy", 2) = "n.bin";
    r->addFileData("g", nullptr, 0) = "empty.bin";
    ASSERT_TRUE(r->buildBody());
    const std::string b = "0xRKhTmLbOuNdArY";
    const std::string expected = "--" + b + "\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--" + b +
                                 "\r\nContent-Disposition: form-data; name=\"ruskellKey\"\r\n\r\n" + salted("a1") +
                                 "\r\n--" + b +
                                 "\r\nContent-Disposition: form-data; name=\"f\"; filename=\"n.bin\"\r\n"
                                 "Content-Type: application/octet-stream\r\n\r\nxy\r\n--" +
                                 b + "--\r\n";
    EXPECT_EQ(multipartOf(*r), expected);

    // A second part is opened by its own boundary line; only empty parts
    // leave the opening boundary, the fields and the closing one.
    r->addFileData("h", "z", 1) = "h.bin";
    ASSERT_TRUE(r->buildBody());
    EXPECT_NE(multipartOf(*r).find("xy\r\n--" + b + "\r\nContent-Disposition: form-data; name=\"h\"; filename=\"h.bin\""),
              std::string::npos);
    NetworkingRequest* onlyEmpty = request();
    onlyEmpty->isSigned = false;
    onlyEmpty->params["a"] = "1";
    onlyEmpty->addFileData("g", nullptr, 0);
    ASSERT_TRUE(onlyEmpty->buildBody());
    EXPECT_EQ(multipartOf(*onlyEmpty),
              "--" + b + "\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--" + b + "\r\n\r\n--" + b + "--\r\n");
}

TEST_F(RequestBody, LongFieldNamesAreWrittenWhole) {
    NetworkingRequest* r = request();
    r->isSigned = false;
    const std::string key(3000, 'k');
    r->params[key] = "v";
    r->addFileData(std::string(2000, 'f'), "d", 1) = std::string(1500, 'n');
    ASSERT_TRUE(r->buildBody());
    const std::string body = multipartOf(*r);
    EXPECT_NE(body.find("name=\"" + key + "\"\r\n\r\nv\r\n"), std::string::npos);
    EXPECT_NE(body.find("filename=\"" + std::string(1500, 'n') + "\"\r\nContent-Type"), std::string::npos);
}

TEST_F(RequestBody, RawBodyGoesAloneAndModeTwoSigns) {
    NetworkingRequest* raw = request();
    raw->params["a"] = "1";
    raw->rawBody = "x";
    ASSERT_TRUE(raw->buildBody());
    EXPECT_EQ(raw->getFormBody(), "x");

    NetworkingRequest* two = request();
    two->signMode = 2;
    two->params["a"] = "1";
    two->addFileData("f", "xy", 2);
    ASSERT_TRUE(two->buildBody());
    std::string buffer = std::string("\x00\x01\x02\x03\x04\x05\x06\x07", 8) + "a1fxy" + "\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f";
    RequestSignature::scramble(reinterpret_cast<uint8_t*>(buffer.data()), buffer.size());
    EXPECT_EQ(two->getSignature(), md5Hex(buffer));
    EXPECT_NE(two->getSignature(), md5Hex(std::string("\x00\x01\x02\x03\x04\x05\x06\x07", 8) + "a1fxy" +
                                          "\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f"));
    // The scramble never touches the head or the last 8 bytes, and at most 16.
    std::string long_(64, 'm');
    std::string before = long_;
    RequestSignature::scramble(reinterpret_cast<uint8_t*>(long_.data()), long_.size());
    int changed = 0;
    for (size_t i = 0; i < long_.size(); ++i) {
        if (long_[i] == before[i]) continue;
        ++changed;
        EXPECT_GE(i, 8u);
        EXPECT_LT(i, 24u);
    }
    EXPECT_GT(changed, 0);
    EXPECT_LE(changed, 16);

    // Any other mode computes nothing.
    NetworkingRequest* other = request();
    other->signMode = 3;
    ASSERT_TRUE(other->buildBody());
    EXPECT_EQ(other->getFormBody(), "ruskellKey=");
}

TEST_F(RequestBody, BuiltTooLateOrWithoutASaltIsNotSendable) {
    NetworkingRequest* late = request();
    late->params["a"] = "1";
    late->rawBody = "raw";
    clock.clock.advance(0.6);
    EXPECT_FALSE(late->buildBody());
    EXPECT_TRUE(late->params.empty());
    EXPECT_TRUE(late->rawBody.empty());
    EXPECT_EQ(late->getFormBody(), "");
    EXPECT_EQ(late->builtFormBody(), "");
    EXPECT_EQ(late->getSignature(), "");
    EXPECT_FALSE(late->isSendable());
    EXPECT_FALSE(late->isBodyBuilt());

    NetworkingRequest* inTime = request();
    clock.clock.advance(0.5);
    EXPECT_TRUE(inTime->buildBody());

    // Nothing is ever signed with an empty salt; unsigned requests still go.
    WebServiceSettings::clear();
    NetworkingRequest* noSalt = request();
    noSalt->params["a"] = "1";
    EXPECT_FALSE(noSalt->buildBody());
    EXPECT_FALSE(noSalt->isSendable());
    EXPECT_EQ(noSalt->builtFormBody(), "");
    NetworkingRequest* unsignedOne = request();
    unsignedOne->isSigned = false;
    unsignedOne->params["a"] = "1";
    EXPECT_TRUE(unsignedOne->buildBody());
    EXPECT_EQ(unsignedOne->getFormBody(), "a=1");
}

TEST_F(RequestReports, ServerErrorReplyFailsAndAFullStopSucceeds) {
    struct Row {
        std::string reply;
        int16_t tag;
        int delivered;
    };
    for (const Row& row : {Row{"Internal Server Error", 4, 4324}, Row{"Internal Server Error.", 3, 4323}}) {
        SCOPED_TRACE(row.reply);
        service->delivered.clear();
        NetworkingRequest* r = request();
        r->appendReceivedData(row.reply.data(), row.reply.size());
        r->notify(NetworkingRequest::COMPLETE);
        EXPECT_EQ(r->getTag(), row.tag);
        service->update();
        ASSERT_EQ(service->types(), (std::vector<int>{4322, row.delivered}));
        EXPECT_EQ(service->delivered[1].data, row.reply);
        EXPECT_EQ(r->responseText, row.reply);
        delete r;
    }
}

TEST_F(RequestReports, LateReportsAreDeliveredInOrderAndCallbacksOnce) {
    NetworkingRequest* r = request("http://svc.test/late");
    std::vector<int> onRequest;
    struct Listener : ReferenceObject {
        std::vector<int>* seen = nullptr;
        void heard(Event* e) { seen->push_back(e->type); }
    } listener;
    listener.seen = &onRequest;
    for (int id : {4320, 4322, 4323, 4324})
        r->addEventListener(id, SpecificFunctor<Listener, Event*>(&listener, &Listener::heard));
    int successes = 0, completes = 0, progress = 0;
    r->onSuccess = [&] { ++successes; };
    r->onComplete = [&] { ++completes; };
    r->onProgress = [&] { ++progress; };

    r->notify(NetworkingRequest::RESPONSE_RECEIVED);
    r->appendReceivedData("{}", 2);
    r->notify(NetworkingRequest::COMPLETE);
    r->notify(NetworkingRequest::ERROR);
    r->appendReceivedData("more", 4);  // finished: ignored
    EXPECT_EQ(r->getTag(), NetworkingRequest::TAG_SUCCEEDED);
    service->update();
    service->update();
    EXPECT_EQ(onRequest, (std::vector<int>{4320, 4322, 4323, 4324}));
    EXPECT_EQ(service->types(), (std::vector<int>{4320, 4322, 4323, 4324}));
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(progress, 0);  // the data arrived, but the request had finished
    EXPECT_EQ(r->getTag(), NetworkingRequest::TAG_SUCCEEDED);
    EXPECT_EQ(r->receivedSize(), 2u);
    EXPECT_TRUE(r->isReleasable());

    const DeliveredEvent& done = service->delivered[2];
    EXPECT_EQ(done.requestId, r->requestId);
    EXPECT_EQ(done.url, "http://svc.test/late");
    EXPECT_EQ(done.data, "{}");
    EXPECT_TRUE(done.hasDataSize);
    EXPECT_EQ(done.dataSize, 2);
    EXPECT_EQ(done.payload, r);
    EXPECT_FALSE(service->delivered[3].hasDataSize);
    EXPECT_TRUE(service->delivered[3].hasData);
}

TEST_F(RequestReports, ProgressAndRawReplies) {
    NetworkingRequest* r = request();
    r->responseType = 0;
    int progress = 0;
    r->onProgress = [&] { ++progress; };
    r->appendReceivedData("ab", 2);
    r->appendReceivedData("c", 1);
    service->update();
    EXPECT_EQ(progress, 1);  // one call per delivery
    r->notify(NetworkingRequest::COMPLETE);
    service->update();
    EXPECT_EQ(r->responseText, "");
    ASSERT_EQ(service->delivered.size(), 3u);
    EXPECT_FALSE(service->delivered[2].hasData);
    EXPECT_EQ(service->delivered[2].dataSize, 3);
    EXPECT_FALSE(r->isReleasable() && r->held);
    r->held = true;
    EXPECT_FALSE(r->isReleasable());
}

TEST_F(RequestReports, ARepliesPastTheCapFailsAndKeepsNoMore) {
    NetworkingRequest* r = request();
    std::vector<uint8_t> chunk(NetworkingRequest::kMaxReplyBytes / 2, 'x');
    r->appendReceivedData(chunk.data(), chunk.size());
    r->appendReceivedData(chunk.data(), chunk.size());  // exactly the cap: kept
    EXPECT_FALSE(r->isFinished());
    r->appendReceivedData("!", 1);
    EXPECT_EQ(r->getTag(), NetworkingRequest::TAG_FAILED);
    EXPECT_EQ(r->receivedSize(), NetworkingRequest::kMaxReplyBytes);
    r->appendReceivedData("!", 1);
    EXPECT_EQ(r->receivedSize(), NetworkingRequest::kMaxReplyBytes);
    service->update();
    EXPECT_EQ(service->types(), (std::vector<int>{4322, 4322, 4324}));
}

TEST_F(RequestReports, WaitingEndsWhenFinishedOrAfterTheTimeOut) {
    NetworkingRequest* r = request();
    r->timeout = 1.0f;
    r->notify(NetworkingRequest::ERROR);
    EXPECT_TRUE(r->waitUntilFinished());

    NetworkingRequest* never = request();
    never->timeout = 1.0f;
    std::atomic<bool> done{false};
    std::atomic<bool> answer{true};
    std::thread waiter([&] {
        answer = never->waitUntilFinished();
        done = true;
    });
    // The waiter polls the fake clock; 6 s of it end the wait.
    ASSERT_TRUE(clock.awaitPolls(2, done));
    clock.clock.advance(6.1);
    waiter.join();
    EXPECT_FALSE(answer);
}

TEST_F(RequestReports, FilesFromTheDocumentsFolder) {
    NetworkingRequest* r = request();
    EXPECT_EQ(r->addFile("f", "no_such_file.bin"), "no_such_file.bin");
    ASSERT_EQ(r->files.count("f"), 1u);
    EXPECT_TRUE(r->files["f"].data.empty());  // an empty part, skipped by the body
}

TEST_F(RequestReports, TheLiveListFollowsConstructionAndDeletion) {
    const int before = NetworkingRequest::liveRequestCount();
    NetworkingRequest* a = request();
    NetworkingRequest* b = request();
    NetworkingRequest* c = request();
    EXPECT_EQ(NetworkingRequest::liveRequestCount(), before + 3);
    EXPECT_EQ(a->nextLiveRequest(), b);
    delete b;
    EXPECT_EQ(a->nextLiveRequest(), c);
    EXPECT_EQ(NetworkingRequest::liveRequestCount(), before + 2);
    EXPECT_NE(a->requestId, c->requestId);
    EXPECT_EQ(a->getClassName(), "NetworkingRequest");
    EXPECT_EQ(a->getTag(), NetworkingRequest::TAG_CONSTRUCTED);
    EXPECT_FLOAT_EQ(a->timeout, 20.0f);
}

}  // namespace
}  // namespace keld::testing
