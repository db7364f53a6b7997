// The tweet service's seam: the default cannot tweet and opens the web tweet
// page through the networking service; instances install and reset like
// every service's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/Networking.h"
#include "engine/app/Twitter.h"
#include "engine/app/WebServiceSettings.h"

namespace keld {
namespace {

struct TweetUrlRecorder : INetworking {
    std::vector<std::string> opened;
    void openUrl(const std::string& url) override { opened.push_back(url); }
};

struct CountedTwitter : ITwitter {
    explicit CountedTwitter(int* deleted) : deleted(deleted) {}
    ~CountedTwitter() override { ++*deleted; }
    bool canTweet() override { return true; }
    int* deleted;
};

class TwitterSeam : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(WebServiceSettings::loadFromText(
            R"({"site": "http://svc.test", "salt": "0123456789abcdefgh", "tweetPage": "https://tweets.test"})"));
        recorder = new TweetUrlRecorder();
        INetworking::setInstance(recorder);
    }
    void TearDown() override {
        INetworking::resetInstance();
        ITwitter::resetInstance();
        WebServiceSettings::clear();
    }
    TweetUrlRecorder* recorder = nullptr;
};

TEST_F(TwitterSeam, DefaultOpensTheWebTweetPage) {
    ITwitter* twitter = ITwitter::getInstance();
    ASSERT_NE(twitter, nullptr);
    EXPECT_EQ(twitter->getClassName(), "ITwitter");
    EXPECT_FALSE(twitter->canTweet());
    struct Row {
        const char* text;
        const char* image;
        const char* link;
        const char* url;
    };
    const Row rows[] = {
        {"hi", "", "", "https://tweets.test/intent/tweet?text=hi"},
        {"hi", "", "http://x", "https://tweets.test/intent/tweet?text=hi: http://x"},
        // The image is not used by the web page.
        {"", "castle.png", "", "https://tweets.test/intent/tweet?text="},
    };
    for (const Row& row : rows) {
        recorder->opened.clear();
        EXPECT_TRUE(twitter->tweet(row.text, row.image, row.link)) << row.url;
        ASSERT_EQ(recorder->opened.size(), 1u) << row.url;
        EXPECT_EQ(recorder->opened[0], row.url);
    }
}

TEST_F(TwitterSeam, NoTweetPageOpensNothingAndSaysSo) {
    WebServiceSettings::clear();
    EXPECT_FALSE(ITwitter::getInstance()->tweet("hi", "", ""));
    EXPECT_TRUE(recorder->opened.empty());
}

TEST_F(TwitterSeam, InstancesAreOwnedAndTheDefaultStays) {
    ITwitter* fallback = ITwitter::getInstance();
    int deleted = 0;
    auto* first = new CountedTwitter(&deleted);
    ITwitter::setInstance(first);
    EXPECT_EQ(ITwitter::getInstance(), first);
    EXPECT_TRUE(ITwitter::getInstance()->canTweet());
    ITwitter::setInstance(first);
    EXPECT_EQ(deleted, 0);
    ITwitter::setInstance(new CountedTwitter(&deleted));
    EXPECT_EQ(deleted, 1);
    ITwitter::resetInstance();
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(ITwitter::getInstance(), fallback);
    ITwitter::setInstance(fallback);
    ITwitter::resetInstance();
    EXPECT_EQ(ITwitter::getInstance(), fallback);  // never destroyed
}

}  // namespace
}  // namespace keld
