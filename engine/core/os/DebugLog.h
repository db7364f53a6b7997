#pragma once
// Lines for developers: written as logMessage writes them, but only while
// debug logging is on (off by default, so a user's log stays readable).

namespace keld {

void logDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));
void setDebugLogging(bool on);
bool debugLogging();

}  // namespace keld
