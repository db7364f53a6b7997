#pragma once
// Captures the log lines written while it lives, from any thread (the save
// thread and loaders log off the test's thread).

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/os/Log.h"

namespace keld::test {

class LogCapture {
public:
    LogCapture() {
        std::lock_guard<std::mutex> lock(mutex());
        captured().clear();
        setLogSink(&record);
    }
    ~LogCapture() { setLogSink(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const {
        std::lock_guard<std::mutex> lock(mutex());
        return captured();
    }
    // The lines so far, which are then forgotten.
    std::vector<std::string> take() {
        std::lock_guard<std::mutex> lock(mutex());
        std::vector<std::string> taken;
        taken.swap(captured());
        return taken;
    }
    // The captured lines that contain the text.
    std::vector<std::string> matching(std::string_view text) const {
        std::lock_guard<std::mutex> lock(mutex());
        std::vector<std::string> found;
        for (const std::string& line : captured())
            if (line.find(text) != std::string::npos) found.push_back(line);
        return found;
    }

private:
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::vector<std::string>& captured() {
        static std::vector<std::string> lines;
        return lines;
    }
    static void record(const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex());
        captured().push_back(line);
    }
};

}  // namespace keld::test
