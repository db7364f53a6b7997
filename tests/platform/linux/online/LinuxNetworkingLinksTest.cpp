// Links and mails of the networking service: links wait for the next tick and
// reach the desktop's opener in order (only web and mail addresses); mails
// are written to the outbox as messages and handed to the mail program.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/app/Twitter.h"
#include "engine/core/string/Base64.h"
#include "OnlineTestSupport.h"
#include "support/LogCapture.h"

namespace keld::testing {
namespace {

class LinuxNetworkingLinks : public OnlineTest {
protected:
    std::vector<std::string> openedUrls() const {
        std::vector<std::string> out;
        for (const auto& argv : launcher.launched) {
            if (argv.size() == 2 && argv[0] == "xdg-open") out.push_back(argv[1]);
        }
        return out;
    }
};

TEST_F(LinuxNetworkingLinks, TwoLinksInAFrameOpenInOrderAtTheNextTick) {
    net->openUrl("http://a.test/one");
    net->openUrl("https://b.test/two words");
    EXPECT_TRUE(launcher.launched.empty());
    tick();
    EXPECT_EQ(openedUrls(), (std::vector<std::string>{"http://a.test/one", "https://b.test/two%20words"}));
    tick();
    EXPECT_EQ(openedUrls().size(), 2u);
}

TEST_F(LinuxNetworkingLinks, OnlyWebAndMailAddressesAreOpened) {
    keld::test::LogCapture log;
    const char* refused[] = {"file:///etc/passwd", "javascript:x", "tel:1", "-x http://a.test", ""};
    for (const char* url : refused) net->openUrl(url);
    net->openSmsLink("123");
    net->callPhone("123");
    net->openAppStorePage("42");
    net->openRatePage(42);
    tick();
    EXPECT_TRUE(launcher.launched.empty());
    EXPECT_EQ(log.lines().size(), std::size(refused) + 4);
}

TEST_F(LinuxNetworkingLinks, LinkTableBuildsItsAddresses) {
    struct Row {
        std::function<void()> call;
        const char* url;
    };
    const Row rows[] = {
        {[&] { net->openMapSearch("castle town"); }, "http://maps.test/maps?q=castle%20town"},
        {[&] { net->openMailLink("help@svc.test"); }, "mailto:help@svc.test"},
        {[&] { net->openDeveloperPage(); }, "http://svc.test/developer"},
        {[&] { net->searchAppStore("keld"); },
         "http://store.test/WebObjects/MZSearch.woa/wa/search?WOURLEncoding=ISO8859_1&lang=1&output=lm&term=keld"
         "&media=software"},
        {[&] { net->openUrl("http://x.test/a%20b?c=\"d\""); }, "http://x.test/a%20b?c=%22d%22"},
        {[&] { net->openUrl("http://x.test/\xc3\xa9"); }, "http://x.test/%C3%A9"},
    };
    for (const Row& row : rows) {
        launcher.launched.clear();
        row.call();
        tick();
        ASSERT_EQ(openedUrls().size(), 1u) << row.url;
        EXPECT_EQ(openedUrls()[0], row.url);
    }
}

TEST_F(LinuxNetworkingLinks, TweetsOpenTheEscapedWebPage) {
    ITwitter::getInstance()->tweet("hi", "", "");
    ITwitter::getInstance()->tweet("hi", "", "http://x");
    tick();
    const auto urls = openedUrls();
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_EQ(urls[0], "http://tweets.test/intent/tweet?text=hi");
    EXPECT_EQ(urls[1], "http://tweets.test/intent/tweet?text=hi:%20http://x");
}

// The message's header fields by name, in order, unfolded, and its text.
struct ParsedMail {
    std::vector<std::pair<std::string, std::string>> fields;
    std::string text;
    std::string field(const std::string& name) const {
        for (const auto& [key, value] : fields) {
            if (key == name) return value;
        }
        return {};
    }
};

ParsedMail readMail(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    ParsedMail mail;
    mail.text = buffer.str();
    const size_t end = mail.text.find("\r\n\r\n");
    std::string head = mail.text.substr(0, end);
    size_t at = 0;
    while (at < head.size()) {
        size_t lineEnd = head.find("\r\n", at);
        if (lineEnd == std::string::npos) lineEnd = head.size();
        const std::string line = head.substr(at, lineEnd - at);
        if (!line.empty() && line[0] == ' ' && !mail.fields.empty()) {
            mail.fields.back().second += line;
        } else {
            const size_t colon = line.find(':');
            mail.fields.emplace_back(line.substr(0, colon), colon == std::string::npos ? "" : line.substr(colon + 2));
        }
        at = lineEnd + 2;
    }
    return mail;
}

TEST_F(LinuxNetworkingLinks, BugReportMailsWithAndWithoutTheAttachment) {
    {
        std::ofstream file(documents + "bug_report.txt", std::ios::binary);
        file << "log line 1\nlog line 2\n";
    }
    net->composeMail("help@svc.test", "[BUG REPORT] Skarnveld", "It broke.", "");
    EXPECT_TRUE(net->lastMailPath().empty());
    tick();
    const ParsedMail plain = readMail(net->lastMailPath());
    EXPECT_EQ(net->lastMailPath().rfind(documents + "outbox/", 0), 0u);
    EXPECT_EQ(plain.field("To"), "help@svc.test");
    EXPECT_EQ(plain.field("Subject"), "[BUG REPORT] Skarnveld");
    EXPECT_EQ(plain.field("Content-Type"), "text/plain; charset=UTF-8");
    EXPECT_EQ(plain.text.find("bug_report.txt"), std::string::npos);
    ASSERT_EQ(launcher.launched.size(), 1u);
    EXPECT_EQ(launcher.launched[0][0], "xdg-email");
    EXPECT_EQ(launcher.launched[0].back(), "mailto:help@svc.test");

    net->composeMail("help@svc.test", "report", "See attached.", "bug_report.txt");
    tick();
    const ParsedMail attached = readMail(net->lastMailPath());
    EXPECT_EQ(attached.field("Content-Type").rfind("multipart/mixed;", 0), 0u);
    EXPECT_NE(attached.text.find("filename=\"bug_report.txt\""), std::string::npos);
    EXPECT_NE(attached.text.find(base64Encode(std::string("log line 1\nlog line 2\n"))), std::string::npos);
    const auto& argv = launcher.launched.back();
    EXPECT_NE(std::find(argv.begin(), argv.end(), documents + "bug_report.txt"), argv.end());
}

TEST_F(LinuxNetworkingLinks, MailHeadersCannotBeInjected) {
    net->composeMail("help@svc.test\r\nBcc: all@evil.test", "hello\r\nBcc: all@evil.test", "body", "../secret");
    tick();
    const ParsedMail mail = readMail(net->lastMailPath());
    std::vector<std::string> names;
    for (const auto& field : mail.fields) names.push_back(field.first);
    EXPECT_EQ(names, (std::vector<std::string>{"Date", "To", "Subject", "X-Unsent", "MIME-Version", "Content-Type",
                                               "Content-Transfer-Encoding"}));
    EXPECT_EQ(mail.field("Subject"), "hello  Bcc: all@evil.test");
    // "?" and "&" could add fields to a mailto: address.
    net->composeMail("a@b.test?attach=/etc/passwd", "s", "b", "");
    tick();
    EXPECT_EQ(launcher.launched.back().back(), "mailto:a@b.test%3Fattach=/etc/passwd");
}

TEST_F(LinuxNetworkingLinks, NonAsciiSubjectsAreEncodedWords) {
    const std::string subject = "Fehler im Spiel \xc3\xa4\xc3\xb6\xc3\xbc " + std::string(80, 'x');
    net->composeMail("help@svc.test", subject, "text", "");
    tick();
    const ParsedMail mail = readMail(net->lastMailPath());
    const std::string field = mail.field("Subject");
    EXPECT_EQ(field.rfind("=?UTF-8?B?", 0), 0u);
    // Decoded word by word, the subject comes back whole.
    std::string decoded;
    size_t at = 0;
    while ((at = field.find("=?UTF-8?B?", at)) != std::string::npos) {
        at += 10;
        const size_t end = field.find("?=", at);
        const FileBuffer bytes = base64Decode(field.substr(at, end - at));
        decoded.append(reinterpret_cast<const char*>(bytes.data()), size_t(bytes.size()));
        at = end + 2;
    }
    EXPECT_EQ(decoded, subject);
    for (size_t start = 0, end; (end = mail.text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        EXPECT_LE(end - start, 78u);
    }
}

TEST_F(LinuxNetworkingLinks, WithoutAMailProgramTheMailWaitsInTheOutbox) {
    launcher.programs.clear();
    net->composeMail("help@svc.test", "s", "b", "");
    net->composeMail("other@svc.test", "s2", "b2", "");  // replaces the first
    tick();
    EXPECT_TRUE(launcher.launched.empty());
    EXPECT_EQ(readMail(net->lastMailPath()).field("To"), "other@svc.test");
    tick();
    int messages = 0;
    for (const auto& entry : std::filesystem::directory_iterator(documents + "outbox")) {
        messages += entry.path().extension() == ".eml";
    }
    EXPECT_EQ(messages, 1);
}

}  // namespace
}  // namespace keld::testing
