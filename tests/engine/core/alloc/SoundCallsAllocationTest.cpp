// A play of a loaded sound allocates its instance and nothing else; the
// frame's closing sound work with nothing queued allocates nothing.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include "engine/core/os/FrameClock.h"
#include "engine/files/FileTestSupport.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundTestSupport.h"
#include "engine/sound/WavBuilder.h"

namespace {

using namespace keld;

TEST(SoundCallsAllocation, PlayMakesOnlyItsInstanceAndTheFrameWorkNothing) {
    setFrameRate(60.0f);
    test::clearFileState();
    {
        test::TempFolder bundle;
        bundle.write("a.wav", test::wavFile(1, test::kRenderRate, 16, std::string(8820, '\x10')));
        File::setResourceRoot(bundle.dir());
        test::InstalledEngine sound;
        ASSERT_TRUE(SoundManager::load("a.wav"));
        EXPECT_EQ(countAllocations([&] {
                      Sound* played = SoundManager::play("a.wav");
                      played->stop();
                      sound.housekeeping();
                  }),
                  100);
        EXPECT_EQ(countAllocations([] { SoundManager::postUpdate(); }), 0);
    }
    test::clearFileState();
    resetFrameClock();
}

}  // namespace
