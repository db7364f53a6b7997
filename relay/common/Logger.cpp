#include "relay/common/Logger.h"

#include <sys/time.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <cwchar>

#include "relay/common/Utf8Codec.h"

namespace RelayKit::Common {

namespace {

constexpr size_t kMessageLimit = 1024;

// Appends `part` left-aligned in `columns` columns, counted in UTF-8 bytes
// and never cut, then one space.
void appendColumn(RelayString& out, const RelayString& part, size_t columns) {
    out += part;
    for (size_t used = Utf8::encodedSize(part.data(), part.length()); used < columns; ++used) out += L" ";
    out += L" ";
}

// The file name after the last '/' (when past index 0), else after the last
// backslash (likewise), else the whole path.
RelayString fileNameOf(const char* path) {
    if (!path) return RelayString();
    const char* slash = std::strrchr(path, '/');
    if (slash && slash > path) return RelayString(slash + 1);
    const char* backslash = std::strrchr(path, '\\');
    if (backslash && backslash > path) return RelayString(backslash + 1);
    return RelayString(path);
}

unsigned int separatorCount(const char* name) {
    unsigned int n = 0;
    for (const char* p = name; (p = std::strstr(p, "::")); p += 2) ++n;
    return n;
}

RelayString functionNameOf(const char* function, uint32_t maxLevels, bool isCall) {
    const char* name = function ? function : "";
    while (separatorCount(name) > maxLevels) name = std::strstr(name, "::") + 2;
    RelayString out(name);
    if (isCall) out += L"()";
    return out;
}

RelayString timeStamp() {
    timeval now{};
    gettimeofday(&now, nullptr);
    const time_t seconds = now.tv_sec;
    tm local{};
    localtime_r(&seconds, &local);
    char date[64];
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &local);
    char stamp[96];
    std::snprintf(stamp, sizeof stamp, "%s,%06d", date, static_cast<int>(now.tv_usec));
    return RelayString(stamp);
}

}  // namespace

Logger::Logger(int debugLevel) : debugLevel_(debugLevel) {}

bool Logger::setDebugLevel(int level) {
    if (level > DebugLevel::ALL) return false;
    debugLevel_ = level;
    return true;
}

const wchar_t* Logger::levelName(int level) {
    switch (level) {
        case 0: return L"FATAL";
        case 1: return L"ERROR";
        case 2: return L"WARNING";
        case 3: return L"INFO";
        case 4: return L"DEBUG";
        default: return L"UNKNOWN";
    }
}

void Logger::log(int level, const char* file, const char* function, bool isCall, unsigned int line,
                 const wchar_t* format, ...) const {
    va_list args;
    va_start(args, format);
    vlog(level, file, function, isCall, line, format, args);
    va_end(args);
}

void Logger::vlog(int level, const char* file, const char* function, bool isCall, unsigned int line,
                  const wchar_t* format, va_list args) const {
    if (level > debugLevel_ || !listener_) return;
    const LogFormatOptions& o = formatOptions_;
    RelayString out;
    if (o.getAddTime()) {
        out += timeStamp();
        out += L" ";
    }
    if (o.getAddLevel()) appendColumn(out, RelayString(levelName(level)), 7);
    if (o.getAddFile()) appendColumn(out, fileNameOf(file), 30);
    if (o.getAddFunction()) appendColumn(out, functionNameOf(function, o.getMaxNamespaceLevels(), isCall), 60);
    if (o.getAddLine()) {
        RelayString number;
        number = line;
        appendColumn(out, number, 5);
    }
    // glibc leaves a cut message unterminated and a failed one undefined:
    // the buffer starts zeroed and its last character stays 0.
    wchar_t message[kMessageLimit + 1];
    std::wmemset(message, 0, kMessageLimit + 1);
    if (format) std::vswprintf(message, kMessageLimit + 1, format, args);
    message[kMessageLimit] = 0;
    out += message;
    listener_->debugOutput(level, out);
}

RelayString& Logger::toString(RelayString& out, bool withTypes) const {
    out += L"{debugLevel: ";
    out += debugLevel_;
    out += L", formatOptions: ";
    formatOptions_.toString(out, withTypes);
    out += L"}";
    return out;
}

Logger& defaultLogger() {
    static Logger* const logger = new Logger(DebugLevel::WARNINGS);
    return *logger;
}

}  // namespace RelayKit::Common
