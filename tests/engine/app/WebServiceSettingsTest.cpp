// The maker's web service settings: the shipped file is usable, and a file
// that is missing, huge, not an object, or holds non-text values switches the
// service off with one log line that names no value.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/app/WebServiceSettings.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/files/BundleIndex.h"
#include "engine/files/FileLocations.h"
#include "support/LogCapture.h"
#include "support/TestFolder.h"

namespace keld::testing {
namespace {

using test::LogCapture;

class WebServiceSettingsTest : public ::testing::Test {
protected:
    void TearDown() override {
        File::setResourceRoot("");
        WebServiceSettings::clear();
    }
};

constexpr const char* kGoodSettings = R"({"site": "https://svc.test/", "salt": "0123456789abcdefgh",
  "appUrl": "http://app.test/v1/generic/action", "supportEmail": "help@svc.test",
  "modeTwoHead": "0001020304050607", "modeTwoTail": "08090A0B0C0D0E0F"})";

TEST_F(WebServiceSettingsTest, AddressesFollowTheSite) {
    ASSERT_TRUE(WebServiceSettings::loadFromText(kGoodSettings));
    auto values = WebServiceSettings::snapshot();
    EXPECT_TRUE(values->usable);
    EXPECT_EQ(values->site, "https://svc.test");  // no trailing "/"
    EXPECT_TRUE(values->hasModeTwo);
    EXPECT_EQ(values->modeTwoTail[7], 0x0F);
    EXPECT_EQ(WebServiceSettings::redeemBaseUrl(), "https://svc.test/redeem");
    EXPECT_EQ(WebServiceSettings::bootUpUrl(), "https://svc.test/tools/bootup.php");
    EXPECT_EQ(WebServiceSettings::timeUrl(), "https://svc.test/tools/get_time.php");
    EXPECT_EQ(WebServiceSettings::crossPromoClickUrl(), "https://svc.test/tools/log_cross_promo_click.php");
    EXPECT_EQ(WebServiceSettings::syncErrorReportUrl(), "https://svc.test/downloads/sync_error/sync_error.php");
    EXPECT_EQ(WebServiceSettings::genericActionUrl(), "http://app.test/v1/generic/action");
}

TEST_F(WebServiceSettingsTest, UnusableSettingsSwitchTheServiceOff) {
    const std::string salt = "0123456789abcdefgh";
    const std::string huge = R"({"site":"http://svc.test","salt":")" + salt + R"(","pad":")" +
                             std::string(WebServiceSettings::kMaxFileBytes, 'p') + "\"}";
    struct Row {
        const char* name;
        std::string json;
    };
    const Row rows[] = {
        {"not JSON", "{"},
        {"an array", "[]"},
        {"a number value", R"({"site":"http://svc.test","salt":")" + salt + R"(","supportEmail":5})"},
        {"an object value", R"({"site":"http://svc.test","salt":")" + salt + R"(","appUrl":{}})"},
        {"no salt", R"({"site":"http://svc.test"})"},
        {"a short salt", R"({"site":"http://svc.test","salt":"0123456789abcdefg"})"},
        {"a salt beyond ASCII", R"({"site":"http://svc.test","salt":"0123456789abcdef\u00e9"})"},
        {"no site", R"({"salt":")" + salt + R"("})"},
        {"a site without a scheme", R"({"site":"svc.test","salt":")" + salt + R"("})"},
        {"a site with a blank", R"({"site":"http://svc.test/a b","salt":")" + salt + R"("})"},
        {"a site with a query", R"({"site":"http://svc.test/?x=1","salt":")" + salt + R"("})"},
        {"a bad mode-2 constant", R"({"site":"http://svc.test","salt":")" + salt + R"(","modeTwoHead":"00zz"})"},
        {"huge", huge},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(WebServiceSettings::loadFromText(kGoodSettings));
        LogCapture log;
        EXPECT_FALSE(WebServiceSettings::loadFromText(row.json));
        EXPECT_FALSE(WebServiceSettings::isUsable());
        EXPECT_EQ(WebServiceSettings::snapshot()->salt, "");
        EXPECT_EQ(WebServiceSettings::redeemBaseUrl(), "");
        EXPECT_EQ(WebServiceSettings::syncErrorReportUrl(), "");
        const auto lines = log.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("web_service.json"), std::string::npos);
        EXPECT_EQ(lines[0].find(salt), std::string::npos);
        EXPECT_EQ(lines[0].find("svc.test"), std::string::npos);
    }
}

TEST_F(WebServiceSettingsTest, TheBundleFileIsReadWhenTheConfigurationIsLoaded) {
    // The shipped file: a loopback site and an 18-character salt.
    File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
    LogCapture log;
    GlobalEvents::dispatchEvent(GlobalEvents::APP_CONFIG_LOADED);
    auto values = WebServiceSettings::snapshot();
    ASSERT_TRUE(values->usable);
    EXPECT_EQ(values->site.rfind("http://127.0.0.1", 0), 0u);
    EXPECT_EQ(values->salt.size(), WebServiceSettings::kSaltLength);
    EXPECT_TRUE(values->hasModeTwo);
    for (const std::string& line : log.lines()) EXPECT_EQ(line.find(values->salt), std::string::npos);

    // A folder without the file, then one whose file is too large.
    const auto folder = freshTestFolder("keld_web_service");
    File::setResourceRoot(folder.string() + "/");
    LogCapture missing;
    EXPECT_FALSE(WebServiceSettings::load());
    EXPECT_FALSE(WebServiceSettings::isUsable());
    EXPECT_EQ(missing.matching("web_service.json").size(), 1u);
    {
        std::ofstream out(folder / "web_service.json", std::ios::binary);
        out << std::string(WebServiceSettings::kMaxFileBytes + 1, ' ');
    }
    LogCapture large;
    EXPECT_FALSE(WebServiceSettings::load());
    EXPECT_EQ(large.matching("too large").size(), 1u);
}

}  // namespace
}  // namespace keld::testing
