#pragma once
// The sound engine on a loopback device over a bundle folder holding short
// WAV files of the given names, for the spawn functions' sounds: which
// names play now, and where.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/MathTypes.h"
#include "engine/files/FileTestSupport.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundTestSupport.h"
#include "engine/sound/WavBuilder.h"

namespace keld::testing {

class EffectSoundBundle {
public:
    struct Playing {
        std::string name;
        Vector3 at;
    };

    explicit EffectSoundBundle(const std::vector<std::string>& names) {
        test::clearFileState();
        for (const std::string& name : names) {
            folder_.write(name, test::wavFile(1, test::kRenderRate, 16, std::string(8820, '\x10')));
        }
        File::setResourceRoot(folder_.dir());
        engine_ = std::make_unique<test::InstalledEngine>();
    }
    ~EffectSoundBundle() {
        SoundManager::stopAll(-1, true, true);
        engine_.reset();
        test::clearFileState();
    }
    EffectSoundBundle(const EffectSoundBundle&) = delete;
    EffectSoundBundle& operator=(const EffectSoundBundle&) = delete;

    // What plays now, by name; then everything stops.
    std::vector<Playing> takePlaying() const {
        std::vector<Playing> playing;
        for (auto& [name, data] : engine_->engine->sounds) {
            for (Sound* instance : data->instances) {
                if (instance->isPlaying()) {
                    playing.push_back({name, {instance->position[0], instance->position[1], instance->position[2]}});
                }
            }
        }
        SoundManager::stopAll(-1, true, true);
        engine_->housekeeping();
        std::sort(playing.begin(), playing.end(), [](const Playing& a, const Playing& b) { return a.name < b.name; });
        return playing;
    }

private:
    test::TempFolder folder_;
    std::unique_ptr<test::InstalledEngine> engine_;
};

}  // namespace keld::testing
