// Steady-state sound work must not touch the heap: the per-frame
// housekeeping of playing instances and the per-frame source updates.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include "engine/core/os/FrameClock.h"
#include "engine/sound/SoundTestSupport.h"

namespace {

using namespace keld;

TEST(SoundAllocation, HousekeepingAndSourceUpdatesDoNotAllocate) {
    setFrameRate(60.0f);
    {
        test::LoopbackEngine loop;
        SoundDataOpenAL* data = loop.plain("loop.wav", std::vector<int16_t>(4410, 1000), true);
        std::vector<SoundOpenAL*> sounds;
        for (int i = 0; i < 27; ++i) {
            SoundOpenAL* sound = test::LoopbackEngine::instance(data);
            sound->setLooping(true);
            sound->play();
            sounds.push_back(sound);
        }
        sounds[0]->fadeIn(100.0f);  // a fade running all along
        float t = 0.0f;
        EXPECT_EQ(countAllocations([&] {
                      t += 0.01f;
                      loop.engine->updateSources(false);
                      for (SoundOpenAL* sound : sounds) {
                          sound->setGain(0.5f + 0.4f * (t - static_cast<int>(t)));
                          sound->setPitch(1.0f + t * 0.001f);
                          sound->setPosition(false, t, 0.0f, -t);
                      }
                  }),
                  0);
        EXPECT_EQ(data->instances.size(), 27u);
    }
    resetFrameClock();
}

}  // namespace
