#include "engine/core/os/Log.h"
#include "engine/core/os/DebugLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace keld {
namespace {

std::atomic<LogSink> sink{nullptr};
std::atomic<bool> debugOn{false};

std::mutex& outputLock() {
    static auto* m = new std::mutex;  // never destroyed: logging works during exit
    return *m;
}

void emit(const std::string& line) {
    if (LogSink s = sink.load()) {
        s(line);
        return;
    }
    std::lock_guard<std::mutex> guard(outputLock());
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::string vformat(const char* format, va_list args) {
    char small[512];
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return {};
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(n));
    return out;
}

// The file name without its directory and extension.
std::string fileStem(const char* path) {
    if (!path) return {};
    const char* slash = std::strrchr(path, '/');
    std::string name = slash ? slash + 1 : path;
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

}  // namespace

void logMessage(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = vformat(format, args);
    va_end(args);
    emit(text);
}

void logDebug(const char* format, ...) {
    if (!debugOn.load(std::memory_order_relaxed)) return;
    va_list args;
    va_start(args, format);
    std::string text = vformat(format, args);
    va_end(args);
    emit(text);
}

void setDebugLogging(bool on) { debugOn.store(on); }

bool debugLogging() { return debugOn.load(); }

void logError(const char* sourceFile, const char* function, int line, const char* format, ...) {
    std::string text = "ERROR - " + fileStem(sourceFile) + "::" + (function ? function : "") + "::" +
                       std::to_string(line) + " - ";
    va_list args;
    va_start(args, format);
    text += vformat(format, args);
    va_end(args);
    emit(text);
}

void fatalAssert(bool condition, const SourceLocation& where) {
    if (condition) return;
    const char* function = where.function ? where.function : "";
    logError(where.file, function, where.line, "fatal assertion failed");
    // Also on stderr, which survives a redirected or buffered stdout.
    std::fprintf(stderr, "ERROR - %s::%s::%d - fatal assertion failed\n", fileStem(where.file).c_str(), function,
                 where.line);
    std::fflush(stdout);
    std::abort();
}

void setLogSink(LogSink s) { sink.store(s); }

}  // namespace keld
