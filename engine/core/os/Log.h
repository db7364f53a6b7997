#pragma once
// Process-wide logging: printf-style lines to standard output.

#include <string>

namespace keld {

// Writes the formatted text and a line feed to standard output.
void logMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes "ERROR - <file stem>::<function>::<line> - <message>" and a line feed.
void logError(const char* sourceFile, const char* function, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// The debug log is compiled out: it writes nothing.
inline void debugLog(const char*, ...) {}

// The caller's location, filled in by default arguments (works on g++ and clang,
// where std::source_location does not exist on every toolchain we build with).
struct SourceLocation {
    const char* file;
    const char* function;
    int line;
    static constexpr SourceLocation current(const char* file = __builtin_FILE(),
                                            const char* function = __builtin_FUNCTION(),
                                            int line = __builtin_LINE()) {
        return {file, function, line};
    }
};

// Returns when the condition holds; otherwise logs where it failed and aborts.
// Only for broken invariants.
void fatalAssert(bool condition, const SourceLocation& where = SourceLocation::current());

// Where log lines go. Tests install a sink to capture lines; null restores stdout.
// The sink receives one line without its line feed.
using LogSink = void (*)(const std::string& line);
void setLogSink(LogSink sink);

}  // namespace keld

// logError with the caller's file, function and line filled in.
#define KELD_LOG_ERROR(...) ::keld::logError(__FILE__, __func__, __LINE__, __VA_ARGS__)
