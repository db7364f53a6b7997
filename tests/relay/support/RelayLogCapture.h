#pragma once
// Records what a relay Logger produces (the process-wide one by default),
// restoring its listener and level afterwards.

#include <string>
#include <utility>
#include <vector>

#include "relay/common/Logger.h"

class RelayLogCapture : public RelayKit::Common::BaseListener {
public:
    explicit RelayLogCapture(RelayKit::Common::Logger& logger = RelayKit::Common::defaultLogger())
        : logger_(logger), previous_(logger.getListener()), level_(logger.getDebugLevel()) {
        logger_.setListener(this);
    }
    ~RelayLogCapture() override {
        logger_.setListener(previous_);
        logger_.setDebugLevel(level_);
    }
    RelayLogCapture(const RelayLogCapture&) = delete;
    RelayLogCapture& operator=(const RelayLogCapture&) = delete;

    void debugOutput(int level, const RelayKit::Common::RelayString& line) override {
        lines.emplace_back(level, std::wstring(line.data(), line.length()));
    }

    // Whether a line of `level` holds `text`.
    bool has(int level, const std::wstring& text) const {
        for (const auto& [l, line] : lines) {
            if (l == level && line.find(text) != std::wstring::npos) return true;
        }
        return false;
    }

    std::vector<std::pair<int, std::wstring>> lines;

private:
    RelayKit::Common::Logger& logger_;
    RelayKit::Common::BaseListener* previous_;
    int level_;
};
