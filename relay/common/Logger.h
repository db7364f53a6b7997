#pragma once
// A levelled logger: a line of level L is produced when L is at most the
// debug level and a listener is set. Levels: 0 FATAL, 1 ERROR, 2 WARNING,
// 3 INFO, 4 DEBUG. Text from outside is always an argument of the format,
// never the format.

#include <cstdarg>

#include "relay/common/BaseListener.h"
#include "relay/common/LogFormatOptions.h"
#include "relay/common/ToString.h"

namespace RelayKit::Common {

namespace DebugLevel {
enum : int { FATAL = 0, ERRORS = 1, WARNINGS = 2, INFO = 3, ALL = 4 };
}

class Logger : public ToString {
public:
    using ToString::toString;

    explicit Logger(int debugLevel = DebugLevel::WARNINGS);

    // False, changing nothing, above 4.
    bool setDebugLevel(int level);
    int getDebugLevel() const { return debugLevel_; }
    // Not owned; null: no lines.
    void setListener(BaseListener* listener) { listener_ = listener; }
    BaseListener* getListener() const { return listener_; }
    LogFormatOptions& getFormatOptions() { return formatOptions_; }
    const LogFormatOptions& getFormatOptions() const { return formatOptions_; }

    // `file` and `function` are UTF-8; the message is cut at 1,024
    // characters.
    void log(int level, const char* file, const char* function, bool isCall, unsigned int line,
             const wchar_t* format, ...) const;
    void vlog(int level, const char* file, const char* function, bool isCall, unsigned int line,
              const wchar_t* format, va_list args) const;

    RelayString& toString(RelayString& out, bool withTypes) const override;

    // The level's name in a line.
    static const wchar_t* levelName(int level);

private:
    int debugLevel_;
    BaseListener* listener_ = nullptr;
    LogFormatOptions formatOptions_;
};

// The logger of this layer's classes that have none of their own: level 2,
// no listener. Made on first use and never destroyed.
Logger& defaultLogger();

}  // namespace RelayKit::Common

#define RELAY_LOG(logger, level, ...) (logger).log((level), __FILE__, __func__, true, __LINE__, __VA_ARGS__)
