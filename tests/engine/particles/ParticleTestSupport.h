#pragma once
// Particle systems on the recording back end at 60 frames a second, with the
// module's settings at their start-up values. Systems made through make()
// are deleted before graphics stop.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/app/Device.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/FrameClock.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/SharedQuadIndices.h"

namespace keld::testing {

class ParticleTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetDeviceValues();
        resetParticleSettings();
        startRecordingGraphics(RecordingProfile::MesaEs3, 64, 64);
        setFrameRate(60.0f);
    }
    void TearDown() override {
        clearSystems();
        // Textures the effects loaded hold objects of this back end: a later
        // test on another one would find them by name and bind them there.
        GlobalEvents::dispatchEvent(GlobalEvents::UNLOAD_TEXTURES);
        // The shared quad indices outlive the systems; freed here, on the
        // back end that made them, not found by the next test's.
        releaseSharedQuadIndexBuffer();
        stopRecordingGraphics();
        resetFrameClock();
        resetParticleSettings();
        resetDeviceValues();
    }

    ParticleSystem* make(bool advanced = false) {
        systems_.push_back(std::make_unique<ParticleSystem>());
        systems_.back()->advanced = uint8_t(advanced);
        return systems_.back().get();
    }
    // Deletes a system made here now.
    void destroy(ParticleSystem* system) {
        for (auto& s : systems_) {
            if (s.get() == system) s.reset();
        }
    }
    void clearSystems() { systems_.clear(); }
    static bool drawable(const ParticleSystem& s) { return (s.flags & kFlagDrawable) != 0; }

private:
    std::vector<std::unique_ptr<ParticleSystem>> systems_;
};

}  // namespace keld::testing
