// The relay logger: which lines are produced, and the exact columns of a
// line (widths counted in UTF-8 bytes, never cut).

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <regex>
#include <string>

#include "relay/common/Logger.h"
#include "relay/support/RelayLogCapture.h"

using RelayKit::Common::Logger;
using RelayKit::Common::LogFormatOptions;
using RelayKit::Common::RelayString;

namespace {

std::wstring wideOfLogText(const RelayString& s) { return std::wstring(s.data(), s.length()); }

std::wstring paddedLogColumn(const std::wstring& text, size_t columns) {
    std::wstring out = text;
    if (out.size() < columns) out.append(columns - out.size(), L' ');
    return out + L" ";
}

// A logger with every part but the time: the rest of a line is fixed.
struct UntimedLogger {
    Logger logger{4};
    RelayLogCapture capture{logger};
    UntimedLogger() { logger.getFormatOptions().setAddTime(false); }
};

// Sets TZ for one test and puts it back.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) {
            had_ = true;
            old_ = old;
        }
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        if (had_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool had_ = false;
    std::string old_;
};

}  // namespace

TEST(RelayLogger, ProducesNothingAboveTheLevelOrWithoutAListener) {
    Logger logger(2);
    logger.getFormatOptions().setAddTime(false);
    logger.log(0, "f.cpp", "f", true, 1, L"no listener");  // must not crash
    RelayLogCapture capture(logger);
    logger.log(3, "f.cpp", "f", true, 1, L"info at warning level");
    EXPECT_TRUE(capture.lines.empty());
    logger.log(2, "f.cpp", "f", true, 1, L"warning");
    ASSERT_EQ(capture.lines.size(), 1u);
    EXPECT_EQ(capture.lines[0].first, 2);
    logger.setListener(nullptr);
    for (int level = -1; level <= 4; ++level) logger.log(level, "f.cpp", "f", true, 1, L"x");
    EXPECT_EQ(capture.lines.size(), 1u);
}

TEST(RelayLogger, LaysOutTheLineInColumns) {
    UntimedLogger t;
    t.logger.getFormatOptions().setMaxNamespaceLevels(1);
    t.logger.log(1, "/a/b/Peer.cpp", "A::B::C::send", true, 42, L"x=%d", 7);
    ASSERT_EQ(t.capture.lines.size(), 1u);
    EXPECT_EQ(t.capture.lines[0].second, paddedLogColumn(L"ERROR", 7) + paddedLogColumn(L"Peer.cpp", 30) +
                                             paddedLogColumn(L"C::send()", 60) + paddedLogColumn(L"42", 5) +
                                             L"x=7");
}

TEST(RelayLogger, FileAndFunctionColumns) {
    struct Case {
        const char* file;
        const char* function;
        bool isCall;
        std::wstring fileColumn;
        std::wstring functionColumn;
    };
    const std::wstring longName(70, L'n');
    const std::string longNarrowName(70, 'n');
    const Case cases[] = {
        {"a\\b\\c.cpp", "f", true, L"c.cpp", L"f()"},
        {"/x.cpp", "f", true, L"/x.cpp", L"f()"},
        {"x.cpp", "f", false, L"x.cpp", L"f"},
        {"dir/x.cpp", "A::B::f", true, L"x.cpp", L"A::B::f()"},
        {"x.cpp", longNarrowName.c_str(), false, L"x.cpp", longName},
    };
    for (const Case& c : cases) {
        UntimedLogger t;
        t.logger.getFormatOptions().setAddLevel(false);
        t.logger.getFormatOptions().setAddLine(false);
        t.logger.log(4, c.file, c.function, c.isCall, 1, L"m");
        ASSERT_EQ(t.capture.lines.size(), 1u) << c.file;
        EXPECT_EQ(t.capture.lines[0].second, paddedLogColumn(c.fileColumn, 30) + paddedLogColumn(c.functionColumn, 60) + L"m")
            << c.file;
    }

    // "é::f()" is 7 bytes of UTF-8 though 6 characters: 53 spaces fill it.
    UntimedLogger t;
    auto& o = t.logger.getFormatOptions();
    o.setAddLevel(false);
    o.setAddFile(false);
    o.setAddLine(false);
    t.logger.log(4, "x.cpp", "\xC3\xA9::f", true, 1, L"");
    ASSERT_EQ(t.capture.lines.size(), 1u);
    EXPECT_EQ(t.capture.lines[0].second, L"\u00e9::f()" + std::wstring(53, L' ') + L" ");
}

TEST(RelayLogger, StartsWithTheLocalTimeWhenEveryOptionIsOn) {
    ScopedTimeZone utc("UTC");
    Logger logger(4);
    RelayLogCapture capture(logger);
    const time_t before = std::time(nullptr);
    logger.log(4, "x.cpp", "f", true, 3, L"m");
    ASSERT_EQ(capture.lines.size(), 1u);
    const std::wstring& line = capture.lines[0].second;
    EXPECT_TRUE(std::regex_search(line, std::wregex(L"^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d,\\d{6} DEBUG   x\\.cpp ")))
        << std::string(line.begin(), line.end());
    tm utcNow{};
    gmtime_r(&before, &utcNow);
    char year[8];
    std::strftime(year, sizeof year, "%Y", &utcNow);
    EXPECT_EQ(line.substr(0, 4), std::wstring(year, year + 4));
}

TEST(RelayLogger, CutsTheMessageAt1024Characters) {
    UntimedLogger t;
    auto& o = t.logger.getFormatOptions();
    o.setAddLevel(false);
    o.setAddFile(false);
    o.setAddFunction(false);
    o.setAddLine(false);
    const std::wstring longText(3000, L'q');
    t.logger.log(1, "x.cpp", "f", true, 1, L"%ls", longText.c_str());
    ASSERT_EQ(t.capture.lines.size(), 1u);
    EXPECT_EQ(t.capture.lines[0].second, std::wstring(1024, L'q'));
    // Outside text as an argument: its own % signs stay text.
    t.logger.log(1, "x.cpp", "f", true, 1, L"%ls", L"100% %n");
    EXPECT_EQ(t.capture.lines[1].second, L"100% %n");
}

TEST(RelayLogger, LevelsOptionsAndTheirTexts) {
    Logger logger(2);
    EXPECT_FALSE(logger.setDebugLevel(5));
    EXPECT_EQ(logger.getDebugLevel(), 2);
    EXPECT_TRUE(logger.setDebugLevel(4));
    EXPECT_EQ(logger.getDebugLevel(), 4);
    EXPECT_TRUE(logger.setDebugLevel(0));

    const wchar_t* names[] = {L"UNKNOWN", L"FATAL", L"ERROR", L"WARNING", L"INFO", L"DEBUG", L"UNKNOWN"};
    for (int level = -1; level <= 5; ++level) EXPECT_STREQ(Logger::levelName(level), names[level + 1]);

    UntimedLogger t;
    t.logger.getFormatOptions().setAddFile(false);
    t.logger.getFormatOptions().setAddFunction(false);
    t.logger.getFormatOptions().setAddLine(false);
    t.logger.log(-1, "x.cpp", "f", true, 1, L"m");
    EXPECT_EQ(t.capture.lines.at(0).second, L"UNKNOWN m");

    LogFormatOptions options;
    EXPECT_EQ(options.getMaxNamespaceLevels(), 4294967295u);
    EXPECT_EQ(wideOfLogText(options.toString()),
              L"{addTime: true, addLevel: true, addFile: true, addFunction: true, addLine: true}");
    options.setAddFile(false);
    options.setAddLine(false);
    EXPECT_EQ(wideOfLogText(options.toString()),
              L"{addTime: true, addLevel: true, addFile: false, addFunction: true, addLine: false}");
    EXPECT_EQ(wideOfLogText(Logger(3).toString()),
              L"{debugLevel: 3, formatOptions: {addTime: true, addLevel: true, addFile: true, addFunction: true, "
              L"addLine: true}}");
}

TEST(RelayLogger, TheProcessWideLoggerWarnsToNobody) {
    EXPECT_EQ(RelayKit::Common::defaultLogger().getDebugLevel(), 2);
    EXPECT_EQ(RelayKit::Common::defaultLogger().getListener(), nullptr);
    EXPECT_EQ(&RelayKit::Common::defaultLogger(), &RelayKit::Common::defaultLogger());
}
