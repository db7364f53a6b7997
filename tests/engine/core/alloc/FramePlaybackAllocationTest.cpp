// Frame playback once started: the frame events, advancing, wrapping and
// finding the frame sounds passed never touch the heap; nor does colouring a
// subtree.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include <string>
#include <vector>

#include "engine/core/object/GlobalEvents.h"
#include "engine/core/object/Object.h"
#include "engine/core/os/FrameClock.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/DisplaySound.h"

namespace {

using keld::DisplayObject;

int soundsPlayed = 0;
keld::Sound* countPlay(const std::string&, float, float, float) {
    ++soundsPlayed;
    return nullptr;
}

TEST(FramePlaybackAllocation, PlaybackAndColourDoNotAllocate) {
    keld::resetFrameClock();
    keld::setFrameRate(60.0f);
    const keld::SoundHooks previous = keld::setSoundHooks(keld::SoundHooks{&countPlay});
    auto* root = new DisplayObject();
    for (int i = 0; i < 500; ++i) {
        auto* o = new DisplayObject();
        o->lastFrame = int16_t(8 + i % 5);
        o->playbackSpeed = (i % 3 == 0) ? -1.0f : 1.0f;
        if (i % 4 == 0) {
            o->addFrameSound("step", 2.0f);
            o->addFrameSound("clang", 6.0f);
        }
        root->addChild(o);
        o->play();
    }
    int32_t color = 0;
    EXPECT_EQ(countAllocations([&] {
                  keld::GlobalEvents::dispatchEvent(keld::GlobalEvents::DRAW_BEGIN);
                  keld::GlobalEvents::dispatchEvent(keld::GlobalEvents::DRAW_END);
                  root->setColorRecursive(++color);
              }),
              0);
    EXPECT_GT(soundsPlayed, 0);
    delete root;
    keld::deleteDeferredObjects();
    keld::setSoundHooks(previous);
    keld::resetFrameClock();
}

}  // namespace
